#pragma once

#include "core/CallRecord.h"
#include "core/Chat.h"

#include <string>

namespace skype {

// What the tray window hears of the program. Called on worker threads; an implementation only posts the
// work to its own thread and copies or shares what it keeps.
class IGuiEventObserver {
public:
    virtual ~IGuiEventObserver() = default;

    virtual void onLoginFailed(const std::string& error) = 0;
    virtual void onLoginSucceeded() = 0;
    // The Skype API is connected.
    virtual void closeConnectDialog() = 0;
    virtual void onSkypeDisconnected() = 0;
    virtual void onMenuItemClicked(const std::string& menuItemId, const std::string& userHandle,
                                   const core::ChatPtr& chat) = 0;
    // A finished recording waits for the user's save decision, which the window writes into the record.
    virtual void onCallRecorded(const core::CallRecordPtr& call) = 0;
    // Skype waits for its user to allow the program.
    virtual void showSkypeAuthorization() = 0;
    virtual void onForwarded() = 0;
    virtual void onForwardFailed(const std::string& error) = 0;
};

} // namespace skype
