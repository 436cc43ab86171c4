#pragma once

#include "core/CoreState.h"
#include "core/SyncProgress.h"
#include "runtime/time.h"

#include <cstdint>

namespace core {

// Saves the history chat by chat from the bookmark on, one chat awaiting acknowledgement at a time.
class ChatSync : public CoreStateT<6> {
public:
    void start();
    // True while this synchronisation has more to do.
    [[nodiscard]] bool chatSaved(SaveChatAckEvent& event);

private:
    // Sends the next chat after `from`; the number sent.
    int32_t sendNextChats(const runtime::time& from);
    void finish();

    int32_t saved_ = 0;
    int32_t total_ = 0;
    SyncProgress progress_;
    int32_t outstanding_ = 0;
    runtime::time batchTime_;
};

} // namespace core
