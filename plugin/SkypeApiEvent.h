#pragma once

#include "plugin/HistoryAnswer.h"
#include "runtime/time.h"
#include "skype/SkypeEnumerations.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace skype {

enum class SkypeApiEventKind : int32_t {
    GetChats = 0,
    GetChatCount = 1,
    ClearChatCache = 2,
    GetCalls = 3,
    GetCallCount = 4,
    ClearCallCache = 5,
    StartRecording = 6,
    StopRecording = 7,
    InstallMenu = 8,
    KeepRecordings = 9,
    GetCallPartners = 10,
    GetFullNames = 11,
};

// A request to the Skype worker, owned by its queue until handled. A synchronous one releases its caller
// when it goes, handled, failed or never handled, so that no caller waits for a worker that has ended.
struct SkypeApiEvent {
    explicit SkypeApiEvent(SkypeApiEventKind eventKind) : kind(eventKind) {}
    ~SkypeApiEvent() {
        if (answer)
            answer->done.release();
    }
    SkypeApiEvent(const SkypeApiEvent&) = delete;
    SkypeApiEvent& operator=(const SkypeApiEvent&) = delete;

    const SkypeApiEventKind kind;
    runtime::time bookmark;
    int32_t maxCount = 0;
    MenuContext menuContext = MenuContext::Unknown;
    std::string itemId;
    std::string caption;
    std::string iconPath;
    std::vector<std::string> handles;
    std::shared_ptr<HistoryAnswer> answer; // synchronous requests only
};

} // namespace skype
