#include "web/TitleAuthorization.h"

#include "runtime/log.h"
#include "runtime/os_info.h"
#include "runtime/pruntime_error.h"
#include "web/BrowserLaunch.h"
#include "web/OAuth.h"
#include "web/X11WindowTitles.h"

namespace web {
namespace {

constexpr const char* completionPrefix = "Success code=";
constexpr const char* chromeSuffix = " - Google Chrome";
constexpr const char* outOfBandRedirect = "urn:ietf:wg:oauth:2.0:oob:auto";

} // namespace

TitleAuthorization::TitleAuthorization(IAuthorizationHandler& listener, OAuthSettings settings)
    : AuthorizationFlow(listener), settings_(std::move(settings)) {}

TitleAuthorization::~TitleAuthorization() {
    stop();
}

void TitleAuthorization::authorizeToken(const std::string& address) {
    {
        const std::lock_guard lock(timerLock_);
        pollTimer_ = runtime::timer_registration(pollPeriodMs, [this] { pollBrowserTitle(); });
    }
    const std::string page =
        settings_.authorizationHost +
        runtime::formatText(
            "/o/oauth2/auth?login_hint=%s&scope=%s&redirect_uri=%s&response_type=code&client_id=%s",
            address.c_str(), settings_.scope.c_str(), outOfBandRedirect, settings_.clientId.c_str());
    // A browser that does not start leaves the poll running until the user gives up.
    BrowserLaunch::choose(runtime::defaultBrowserCommand()).open(page);
    runtime::logInfo("OAuthorizationHelper::authorizeToken() browser launched: %s", page.c_str());
}

std::optional<std::string> TitleAuthorization::codeFromTitle(const std::string& title) {
    if (!title.starts_with(completionPrefix))
        return std::nullopt;
    std::string code = title.substr(std::char_traits<char>::length(completionPrefix));
    if (code.ends_with(chromeSuffix))
        code.resize(code.size() - std::char_traits<char>::length(chromeSuffix));
    return code;
}

void TitleAuthorization::stop() {
    takeTimer().cancel();
    // A code found before the stop is still being exchanged; its outcome is no longer told.
    const std::lock_guard wait(exchanging_);
}

void TitleAuthorization::pollBrowserTitle() {
    for (const auto& window : X11WindowTitles::topLevelWindows())
        if (const auto code = codeFromTitle(window.title)) {
            const std::lock_guard exchangeRunning(exchanging_);
            // Removed before the slow exchange, so that it never starts twice.
            takeTimer().cancel();
            exchange(window.id, *code);
            return;
        }
}

void TitleAuthorization::exchange(uint32_t window, const std::string& code) {
    try {
        X11WindowTitles::close(window);
        const OAuthTokens tokens = OAuth(settings_).getAccessToken(code, outOfBandRedirect);
        succeed(tokens.accessToken, tokens.refreshToken);
    } catch (const std::exception& failure) {
        fail(failure.what());
    }
}

runtime::timer_registration TitleAuthorization::takeTimer() {
    const std::lock_guard lock(timerLock_);
    return std::move(pollTimer_);
}

} // namespace web
