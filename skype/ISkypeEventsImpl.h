#pragma once

#include "core/CallRecord.h"
#include "core/Chat.h"
#include "core/Message.h"

#include <string>

namespace skype {

// The events of ISkypeEvents as the notification sinks raise them on the engine, each with the window of
// the client it concerns.
class ISkypeEventsImpl {
public:
    virtual ~ISkypeEventsImpl() = default;

    virtual bool onConnected(const std::string& window, const std::string& skypeId) = 0;
    virtual void onApiPending(const std::string& window) = 0;
    virtual void onDisconnected(const std::string& window) = 0;
    virtual void onChatActivity(const std::string& window, const core::MessagePtr& message) = 0;
    virtual void onChatUpdate(const std::string& window, const core::ChatPtr& chat, bool closed) = 0;
    virtual void onMenuItemClicked(const std::string& window, const std::string& menuItemId,
                                   const std::string& userHandle, const core::ChatPtr& chat) = 0;
    virtual void onChatOpened(const std::string& window, const std::string& chatName) = 0;
    virtual void onCallRecorded(const std::string& window, const core::CallRecordPtr& call) = 0;
    virtual void onAttachPendingTimeout(const std::string& window) = 0;
};

} // namespace skype
