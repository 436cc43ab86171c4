#pragma once

#include "web/AuthorizationFlow.h"
#include "web/LoopbackListener.h"
#include "web/OAuthSettings.h"
#include "web/Pkce.h"

#include <chrono>
#include <memory>

namespace web {

// The installed-application flow (RFC 8252): the provider sends the browser back to a one-shot listener
// on 127.0.0.1 with the code, which is exchanged with the proof key of the request.
class LoopbackAuthorization final : public AuthorizationFlow {
public:
    static constexpr std::chrono::minutes redirectLimit{5};

    // Throws pruntime_error when no listener can be opened. redirectWait: how long the browser has to come
    // back.
    LoopbackAuthorization(IAuthorizationHandler& listener, OAuthSettings settings,
                          std::chrono::milliseconds redirectWait = redirectLimit);
    ~LoopbackAuthorization() override;

    // Opens the browser on the provider's page for the address and waits for the redirect in the background.
    void authorize(const std::string& address);

private:
    class Redirect;

    std::shared_ptr<Redirect> redirect_; // shared with the waiting thread, which may outlive this
    std::chrono::milliseconds redirectWait_;
};

} // namespace web
