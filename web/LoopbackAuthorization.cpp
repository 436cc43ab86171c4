#include "web/LoopbackAuthorization.h"

#include "runtime/log.h"
#include "runtime/pruntime_error.h"
#include "web/BrowserLaunch.h"
#include "web/OAuth.h"

#include <curl/curl.h>

#include <map>
#include <memory>
#include <sstream>

namespace web {
namespace {

constexpr const char* closingPage =
    "<!DOCTYPE html><html><head><title>Varnolt</title></head>"
    "<body><p>You can close this window and return to Varnolt.</p></body></html>";

std::string decoded(const std::string& text) {
    int length = 0;
    const std::unique_ptr<char, void (*)(void*)> plain(
        curl_easy_unescape(nullptr, text.c_str(), static_cast<int>(text.size()), &length), &curl_free);
    return plain ? std::string(plain.get(), static_cast<size_t>(length)) : text;
}

// The query's values as sent (still URL-encoded).
std::map<std::string, std::string> queryValues(const std::string& target) {
    std::map<std::string, std::string> values;
    const size_t start = target.find('?');
    std::istringstream query(start == std::string::npos ? std::string() : target.substr(start + 1));
    for (std::string pair; std::getline(query, pair, '&');) {
        const size_t equals = pair.find('=');
        values.emplace(pair.substr(0, equals),
                       equals == std::string::npos ? std::string() : pair.substr(equals + 1));
    }
    return values;
}

} // namespace

LoopbackAuthorization::LoopbackAuthorization(IAuthorizationHandler& listener, OAuthSettings settings)
    : AuthorizationFlow(listener), settings_(std::move(settings)), pkce_(Pkce::generate()),
      redirectUri_("http%3A%2F%2F127.0.0.1%3A" + std::to_string(redirectListener_.port())) {}

LoopbackAuthorization::~LoopbackAuthorization() {
    stop();
}

void LoopbackAuthorization::authorize(const std::string& address) {
    worker_ = std::jthread([this](std::stop_token stop) { waitForRedirect(stop); });
    const std::string page = authorizationAddress(address);
    BrowserLaunch{}.open(page);
    runtime::logInfo("OAuthorizationHelper::authorizeToken() browser launched: %s", page.c_str());
}

void LoopbackAuthorization::stop() {
    if (worker_.joinable()) {
        worker_.request_stop();
        worker_.join();
    }
}

std::string LoopbackAuthorization::authorizationAddress(const std::string& address) const {
    return settings_.authorizationHost +
           runtime::formatText(
               "/o/oauth2/auth?login_hint=%s&scope=%s&redirect_uri=%s&response_type=code&client_id=%s"
               "&code_challenge=%s&code_challenge_method=S256&state=%s",
               address.c_str(), settings_.scope.c_str(), redirectUri_.c_str(), settings_.clientId.c_str(),
               pkce_.challenge.c_str(), pkce_.state.c_str());
}

void LoopbackAuthorization::waitForRedirect(std::stop_token stop) {
    if (const auto target = redirectListener_.takeRequest(stop, closingPage))
        exchange(*target);
}

void LoopbackAuthorization::exchange(const std::string& target) {
    auto values = queryValues(target);
    if (values.contains("error"))
        return fail("The authorization in the web browser was refused: " + decoded(values["error"]));
    if (values["state"] != pkce_.state)
        return fail("The answer of the web browser does not belong to this authorization request.");
    if (values["code"].empty())
        return fail("The answer of the web browser carries no authorization code.");
    try {
        const OAuthTokens tokens =
            OAuth(settings_).getAccessToken(values["code"], redirectUri_, pkce_.verifier);
        succeed(tokens.accessToken, tokens.refreshToken);
    } catch (const std::exception& failure) {
        fail(failure.what());
    }
}

} // namespace web
