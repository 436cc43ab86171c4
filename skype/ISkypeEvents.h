#pragma once

#include "core/CallRecord.h"
#include "core/Chat.h"
#include "core/Message.h"

#include <string>

namespace skype {

// What the Skype side reports to the rest of the program; the Skype worker implements it.
class ISkypeEvents {
public:
    virtual ~ISkypeEvents() = default;

    // A client attached and its user is known (the Skype ID, UTF-8); false declines the client.
    virtual bool onConnected(const std::string& skypeId) = 0;
    virtual void onApiPending() = 0;
    // The last attached client went away.
    virtual void onDisconnected() = 0;
    virtual void onChatActivity(const core::MessagePtr& message) = 0;
    virtual void onChatUpdate(const core::ChatPtr& chat, bool closed) = 0;
    // One of the program's menu items was clicked, on a user (or none) and in a chat (empty when none).
    virtual void onMenuItemClicked(const std::string& menuItemId, const std::string& userHandle,
                                   const core::ChatPtr& chat) = 0;
    virtual void onChatOpened(const std::string& chatName) = 0;
    virtual void onCallRecorded(const core::CallRecordPtr& call) = 0;
    // A client still waits for its user to allow the program.
    virtual void onAttachPendingTimeout() = 0;
};

} // namespace skype
