#pragma once

#include "core/CallRecord.h"
#include "runtime/time.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace skype {

class ISkype;

// The recorded calls newer than a bookmark, read back from the recording files on disk and ordered by
// their start time, each under a time of its own. Used by the Skype worker's thread only.
class CallIndex {
public:
    // The recordings folder of a Skype ID; the empty ID stands for the temporary recordings folder.
    using FolderOf = std::function<std::filesystem::path(const std::string& skypeId)>;

    // The first files of recordings still being written: they are handed on when they finish.
    using Paths = std::set<std::filesystem::path>;

    // Indexes the folder of each client's Skype ID once, then the temporary folder. A failing folder is
    // logged and skipped.
    void build(const std::vector<std::shared_ptr<ISkype>>& instances, const runtime::time& bookmark,
               const FolderOf& folderOf, const Paths& inProgress = {});
    // One record per recording in the folder that starts later than the bookmark and is not in progress:
    // its parts in one file list (an empty entry for a missing part), their durations summed; the Skype ID,
    // when given, is the own participant.
    void indexFolder(const std::filesystem::path& folder, const runtime::time& bookmark,
                     const std::string& skypeId, const Paths& inProgress = {});
    void clear() { records_.clear(); }

    [[nodiscard]] bool isEmpty() const { return records_.empty(); }
    [[nodiscard]] int32_t count() const { return static_cast<int32_t>(records_.size()); }
    // The records later than the bookmark in ascending time, at most that many.
    [[nodiscard]] core::CallRecordList after(const runtime::time& bookmark, int32_t maxCount) const;

private:
    std::map<runtime::time, core::CallRecordPtr> records_;
};

} // namespace skype
