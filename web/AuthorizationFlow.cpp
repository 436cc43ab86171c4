#include "web/AuthorizationFlow.h"

namespace web {

void AuthorizationFlow::cancel(bool tellListener) {
    const bool wasRunning = claim();
    stop();
    if (wasRunning && tellListener)
        listener_.authorizationFailed("The authorization in the web browser was cancelled.");
}

void AuthorizationFlow::succeed(const std::string& accessToken, const std::string& refreshToken) {
    if (claim())
        listener_.authorizationSucceeded(accessToken, refreshToken);
}

void AuthorizationFlow::fail(const std::string& message) {
    if (claim())
        listener_.authorizationFailed(message);
}

} // namespace web
