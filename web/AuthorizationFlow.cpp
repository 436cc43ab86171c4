#include "web/AuthorizationFlow.h"

namespace web {

void AuthorizationFlow::cancel(bool tellListener) {
    const bool wasRunning = outcome_->abandon();
    stop();
    if (wasRunning && tellListener)
        listener_.authorizationFailed("The authorization in the web browser was cancelled.");
}

template <class Call> void AuthorizationFlow::Outcome::tell(Call call) {
    const std::lock_guard lock(lock_);
    if (ended_)
        return;
    ended_ = true;
    call(listener_);
}

void AuthorizationFlow::Outcome::succeed(const std::string& accessToken, const std::string& refreshToken) {
    tell(
        [&](IAuthorizationHandler& listener) { listener.authorizationSucceeded(accessToken, refreshToken); });
}

void AuthorizationFlow::Outcome::fail(const std::string& message) {
    tell([&](IAuthorizationHandler& listener) { listener.authorizationFailed(message); });
}

bool AuthorizationFlow::Outcome::abandon() {
    bool wasRunning = false;
    {
        const std::lock_guard lock(lock_);
        wasRunning = !ended_;
        ended_ = true;
    }
    abandon_.request_stop();
    return wasRunning;
}

} // namespace web
