#pragma once

#include "core/Message.h"

#include <cstdint>
#include <string>

namespace core {

// Shows the core's login results and progress to the user.
class Gui {
public:
    virtual ~Gui() = default;

    virtual void showProgress(int32_t percent) = 0;
    // A message was acknowledged as stored.
    virtual void onMessageSaved(const MessagePtr& message) = 0;
    virtual void loginFailed(const std::string& error) = 0;
    virtual void loginSucceed() = 0;
    // The login state changed: after a login request, before its result, on logout and disconnection.
    virtual void refresh() = 0;
};

} // namespace core
