#pragma once

#include "web/IAuthorizationHandler.h"

#include <atomic>
#include <string>

namespace web {

// One browser authorisation in progress. Its listener hears exactly one outcome: the flow's own, or the
// cancellation's when that comes first.
class AuthorizationFlow {
public:
    explicit AuthorizationFlow(IAuthorizationHandler& listener) : listener_(listener) {}
    virtual ~AuthorizationFlow() = default;
    AuthorizationFlow(const AuthorizationFlow&) = delete;
    AuthorizationFlow& operator=(const AuthorizationFlow&) = delete;

    // Stops the background work and waits for it; a flow still running then tells the listener
    // authorizationFailed when asked to.
    void cancel(bool tellListener);

protected:
    // Ends the background work; it must not call the listener afterwards.
    virtual void stop() = 0;
    void succeed(const std::string& accessToken, const std::string& refreshToken);
    void fail(const std::string& message);

private:
    // True for the first outcome only.
    [[nodiscard]] bool claim() { return !ended_.exchange(true); }

    IAuthorizationHandler& listener_;
    std::atomic<bool> ended_ = false;
};

} // namespace web
