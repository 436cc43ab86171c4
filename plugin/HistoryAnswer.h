#pragma once

#include "core/CallRecord.h"
#include "core/Chat.h"
#include "core/Participants.h"
#include "runtime/semaphore.h"

#include <cstdint>
#include <map>
#include <string>

namespace skype {

// What a caller of a synchronous history request waits for: the Skype worker fills it in, then releases
// `done`. Shared, so that the caller can read it whatever became of the request.
struct HistoryAnswer {
    core::ChatList chats;
    core::CallRecordList calls;
    int32_t count = 0;
    core::Participants partners;
    std::map<std::string, std::string> names; // full name by handle
    runtime::semaphore done;
};

} // namespace skype
