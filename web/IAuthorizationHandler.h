#pragma once

#include <string>

namespace web {

// The listener of a browser authorisation. Both calls arrive on a background thread: store the data and
// post to the user-interface thread, never wait on it.
class IAuthorizationHandler {
public:
    virtual ~IAuthorizationHandler() = default;

    virtual void authorizationFailed(const std::string& message) = 0;
    virtual void authorizationSucceeded(const std::string& accessToken, const std::string& refreshToken) = 0;
};

} // namespace web
