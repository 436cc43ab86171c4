#pragma once

#include "core/CallRecord.h"
#include "core/Chat.h"
#include "core/Message.h"

namespace core {

// Receives live messenger activity from the hook. Called with the hook's lock held: only post.
class HookHandler {
public:
    virtual ~HookHandler() = default;

    virtual void onNewMessage(const MessagePtr& message) = 0;
    virtual void onChatUpdate(const ChatPtr& chat, bool force) = 0;
    virtual void onSaveRecording(const CallRecordPtr& call) = 0;
};

} // namespace core
