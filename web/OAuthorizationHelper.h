#pragma once

#include "web/IAuthorizationHandler.h"
#include "web/OAuthSettings.h"

#include <memory>
#include <mutex>
#include <string>

namespace web {

class AuthorizationFlow;

// Lets the user grant mail access in the web browser and obtains the tokens, by the flow the settings
// choose. Owned by the login page; one authorisation at a time.
class OAuthorizationHelper {
public:
    OAuthorizationHelper(IAuthorizationHandler& listener, OAuthSettings settings);
    // Cancels a running authorisation without calling the listener.
    ~OAuthorizationHelper();

    // Opens the browser for the full address and returns; the listener is called once, on a background
    // thread, when the tokens are obtained or the authorisation failed. Throws OAuthException (nothing
    // opened) for an address without "@", pruntime_error when the flow cannot start. A running
    // authorisation is cancelled first, silently.
    void start(const std::string& address);
    // Stops waiting for the browser; a running authorisation ends in authorizationFailed. Neither this nor
    // start may be called from within the listener's calls.
    void cancel();

private:
    void stop(bool tellListener);

    IAuthorizationHandler& listener_;
    OAuthSettings settings_;
    std::mutex lock_;
    std::unique_ptr<AuthorizationFlow> flow_;
};

} // namespace web
