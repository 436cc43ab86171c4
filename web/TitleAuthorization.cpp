#include "web/TitleAuthorization.h"

#include "runtime/log.h"
#include "runtime/os_info.h"
#include "runtime/pruntime_error.h"
#include "runtime/text_codecs.h"
#include "web/BrowserLaunch.h"
#include "web/OAuth.h"
#include "web/X11WindowTitles.h"

#include <thread>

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
            runtime::urlEncode(address).c_str(), settings_.scope.c_str(), outOfBandRedirect,
            settings_.clientId.c_str());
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

// A code found before the stop may still be being exchanged; its outcome is no longer told.
void TitleAuthorization::stop() {
    takeTimer().cancel();
}

void TitleAuthorization::pollBrowserTitle() {
    for (const auto& window : X11WindowTitles::topLevelWindows())
        if (const auto code = codeFromTitle(window.title)) {
            // Removed before the slow exchange, so that it never starts twice.
            takeTimer().cancel();
            std::thread(exchange, outcome(), settings_, window.id, *code).detach();
            return;
        }
}

void TitleAuthorization::exchange(const std::shared_ptr<Outcome>& outcome, const OAuthSettings& settings,
                                  uint32_t window, const std::string& code) {
    try {
        X11WindowTitles::close(window);
        const OAuthTokens tokens =
            OAuth(settings).getAccessToken(code, outOfBandRedirect, {}, outcome->abandoned());
        outcome->succeed(tokens.accessToken, tokens.refreshToken);
    } catch (const std::exception& failure) {
        outcome->fail(failure.what());
    }
}

runtime::timer_registration TitleAuthorization::takeTimer() {
    const std::lock_guard lock(timerLock_);
    return std::move(pollTimer_);
}

} // namespace web
