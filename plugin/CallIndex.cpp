#include "plugin/CallIndex.h"

#include "plugin/LoggedCall.h"
#include "plugin/RecordingDetails.h"
#include "plugin/UniqueTimeKey.h"
#include "recording/RecordingName.h"
#include "recording/mp3_duration.h"
#include "runtime/files.h"
#include "runtime/log.h"
#include "skype/ISkype.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

namespace skype {

namespace {

[[nodiscard]] std::string_view stemOf(std::string_view fileName) {
    return fileName.substr(0, fileName.rfind('.'));
}

using RecordingParts = std::vector<std::pair<int, std::filesystem::path>>;

// The parts' files at the index of their part numbers (the first file, without a number, is part 0), and
// their durations summed; lengths below a second, and files that cannot be measured, add nothing.
[[nodiscard]] core::CallRecordPtr callRecordOf(const recording::RecordingName& name,
                                               const RecordingParts& parts, const std::string& skypeId) {
    auto record = core::newCallRecord(recording::recordedCallId);
    record->startTime = name.start;
    record->participants.add({name.participant, {}, {}});
    if (!skypeId.empty())
        record->participants.setOwnUser(skypeId, {});
    for (const auto& [part, file] : parts) {
        if (record->recordingFiles.size() < static_cast<std::size_t>(part))
            record->recordingFiles.resize(static_cast<std::size_t>(part));
        record->recordingFiles.push_back(file);
        if (const int32_t seconds = recording::mp3_duration(file); seconds >= 1)
            record->durationSeconds += seconds;
    }
    (void)RecordingDetails::restore(*record);
    return record;
}

// The part number of a further part of the recording whose names start with the prefix.
[[nodiscard]] std::optional<int> furtherPart(std::string_view stem, std::string_view prefix) {
    if (!stem.starts_with(prefix))
        return std::nullopt;
    const auto parsed = recording::parseRecordingName(stem);
    return parsed ? parsed->part : std::nullopt;
}

// Indexing one folder ends at its first error.
void indexGuarded(const std::function<void()>& indexing) {
    callLoggingErrors("SkypeApi::doBuildCallIndexes", indexing);
}

} // namespace

void CallIndex::build(const std::vector<std::shared_ptr<ISkype>>& instances, const runtime::time& bookmark,
                      const FolderOf& folderOf, const Paths& inProgress) {
    runtime::logInfo("SkypeApi::buildCallIndexes() bookmark: %s, starting...",
                     bookmark.format(runtime::time::standardForm).c_str());
    // Two clients of the same user share one folder, whose recordings count once.
    std::set<std::string> indexed;
    for (const auto& skype : instances)
        indexGuarded([&] {
            const auto skypeId = skype->currentUserHandle();
            if (indexed.insert(skypeId).second)
                indexFolder(folderOf(skypeId), bookmark, skypeId, inProgress);
        });
    indexGuarded([&] { indexFolder(folderOf({}), bookmark, {}, inProgress); });
    runtime::logInfo("SkypeApi::buildCallIndexes() indexed calls: %d, finished", count());
}

void CallIndex::indexFolder(const std::filesystem::path& folder, const runtime::time& bookmark,
                            const std::string& skypeId, const Paths& inProgress) {
    auto names = runtime::listFiles(folder, "*.mp3");
    std::sort(names.begin(), names.end(), recording::recordingNameLess);
    for (std::size_t next = 0; next < names.size();) {
        const std::string_view stem = stemOf(names[next]);
        const auto parsed = recording::parseRecordingName(stem);
        if (!parsed) {
            ++next;
            continue;
        }
        const auto firstFile = folder / names[next];
        RecordingParts parts{{parsed->part.value_or(0), firstFile}};
        const std::string partsPrefix =
            std::string(stem.substr(0, stem.size() - (parsed->part ? 3 : 0))) + " ";
        for (++next; next < names.size(); ++next) {
            const auto part = furtherPart(stemOf(names[next]), partsPrefix);
            if (!part)
                break;
            parts.emplace_back(*part, folder / names[next]);
        }
        if (parsed->start > bookmark && !inProgress.contains(firstFile))
            insertAtUniqueTime(records_, parsed->start, callRecordOf(*parsed, parts, skypeId));
    }
}

core::CallRecordList CallIndex::after(const runtime::time& bookmark, int32_t maxCount) const {
    core::CallRecordList records;
    for (auto record = records_.upper_bound(bookmark);
         record != records_.end() && static_cast<int32_t>(records.size()) < maxCount; ++record)
        records.push_back(record->second);
    return records;
}

} // namespace skype
