#pragma once

#include "runtime/timer_registration.h"
#include "web/AuthorizationFlow.h"
#include "web/OAuthSettings.h"

#include <mutex>
#include <optional>
#include <string>

namespace web {

// The out-of-band flow: the provider's completion page shows the code in its title, which is picked up
// from the top-level windows every 200 ms; that browser window is then closed and the code exchanged.
class TitleAuthorization final : public AuthorizationFlow {
public:
    static constexpr int32_t pollPeriodMs = 200;

    TitleAuthorization(IAuthorizationHandler& listener, OAuthSettings settings);
    ~TitleAuthorization() override;

    // Starts polling, then opens the default browser on the provider's page for the address.
    void authorizeToken(const std::string& address);

    // The code of a completion page's title; nothing for any other title.
    [[nodiscard]] static std::optional<std::string> codeFromTitle(const std::string& title);

protected:
    void stop() override;

private:
    void pollBrowserTitle();
    // On a thread of its own, which a cancelled flow does not wait for.
    static void exchange(const std::shared_ptr<Outcome>& outcome, const OAuthSettings& settings,
                         uint32_t window, const std::string& code);
    [[nodiscard]] runtime::timer_registration takeTimer();

    OAuthSettings settings_;
    std::mutex timerLock_; // the poll and stop() both take the registration
    runtime::timer_registration pollTimer_;
};

} // namespace web
