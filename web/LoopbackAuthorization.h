#pragma once

#include "web/AuthorizationFlow.h"
#include "web/LoopbackListener.h"
#include "web/OAuthSettings.h"
#include "web/Pkce.h"

#include <thread>

namespace web {

// The installed-application flow (RFC 8252): the provider sends the browser back to a one-shot listener
// on 127.0.0.1 with the code, which is exchanged with the proof key of the request.
class LoopbackAuthorization final : public AuthorizationFlow {
public:
    // Throws pruntime_error when no listener can be opened.
    LoopbackAuthorization(IAuthorizationHandler& listener, OAuthSettings settings);
    ~LoopbackAuthorization() override;

    // Opens the browser on the provider's page for the address and waits for the redirect in the background.
    void authorize(const std::string& address);

protected:
    void stop() override;

private:
    [[nodiscard]] std::string authorizationAddress(const std::string& address) const;
    void waitForRedirect(std::stop_token stop);
    void exchange(const std::string& target);

    OAuthSettings settings_;
    Pkce pkce_;
    LoopbackListener redirectListener_;
    std::string redirectUri_; // URL-encoded, in the same form in both requests
    std::jthread worker_;
};

} // namespace web
