#include "web/LoopbackAuthorization.h"

#include "runtime/log.h"
#include "runtime/pruntime_error.h"
#include "runtime/text_codecs.h"
#include "web/BrowserLaunch.h"
#include "web/OAuth.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

namespace web {
namespace {

constexpr const char* closingPage =
    "<!DOCTYPE html><html><head><title>Varnolt</title></head>"
    "<body><p>You can close this window and return to Varnolt.</p></body></html>";

// A query value as a form encodes it: "+" for a blank, "%xx" for any byte.
std::string decoded(std::string text) {
    std::ranges::replace(text, '+', ' ');
    int length = 0;
    const std::unique_ptr<char, void (*)(void*)> plain(
        curl_easy_unescape(nullptr, text.c_str(), static_cast<int>(text.size()), &length), &curl_free);
    return plain ? std::string(plain.get(), static_cast<size_t>(length)) : text;
}

// The decoded values of a target's query; nothing for a target whose path is not the root.
std::optional<std::map<std::string, std::string>> redirectQuery(const std::string& target) {
    const size_t start = target.find('?');
    if (target.substr(0, start) != "/")
        return std::nullopt;
    std::map<std::string, std::string> values;
    std::istringstream query(start == std::string::npos ? std::string() : target.substr(start + 1));
    for (std::string pair; std::getline(query, pair, '&');) {
        const size_t equals = pair.find('=');
        values.emplace(decoded(pair.substr(0, equals)),
                       equals == std::string::npos ? std::string() : decoded(pair.substr(equals + 1)));
    }
    return values;
}

// An error code of RFC 6749 is one short token; anything else in its place is not shown.
bool isErrorCode(const std::string& text) {
    return !text.empty() && text.size() <= 64 && std::ranges::all_of(text, [](unsigned char c) {
        return std::isalnum(c) != 0 || c == '_' || c == '-' || c == '.';
    });
}

std::string refusal(const std::string& error) {
    const std::string text = "The authorization in the web browser was refused";
    return isErrorCode(error) ? text + ": " + error : text + ".";
}

} // namespace

// What the thread that waits for the browser uses; it lives as long as either the flow or the thread.
class LoopbackAuthorization::Redirect {
public:
    Redirect(OAuthSettings settings, std::shared_ptr<Outcome> outcome)
        : settings_(std::move(settings)), outcome_(std::move(outcome)), pkce_(Pkce::generate()),
          redirectUri_("http%3A%2F%2F127.0.0.1%3A" + std::to_string(listener_.port())) {}

    // What the log may keep: the address without the state and the challenge.
    [[nodiscard]] std::string loggedAddress(const std::string& loginHint) const {
        return settings_.authorizationHost +
               runtime::formatText(
                   "/o/oauth2/auth?login_hint=%s&scope=%s&redirect_uri=%s&response_type=code&client_id=%s",
                   runtime::urlEncode(loginHint).c_str(), settings_.scope.c_str(), redirectUri_.c_str(),
                   settings_.clientId.c_str());
    }

    [[nodiscard]] std::string address(const std::string& loginHint) const {
        return loggedAddress(loginHint) +
               runtime::formatText("&code_challenge=%s&code_challenge_method=S256&state=%s",
                                   pkce_.challenge.c_str(), pkce_.state.c_str());
    }

    void wait(LoopbackListener::clock::time_point deadline) {
        const std::stop_token abandoned = outcome_->abandoned();
        const auto target = listener_.takeRequest(
            abandoned, deadline, [this](const std::string& target) { return belongsHere(target); },
            closingPage);
        if (target)
            exchange(*redirectQuery(*target), abandoned);
        else
            outcome_->fail("The web browser did not come back in time.");
    }

private:
    // Only the provider knows the state, so nothing else ends the wait.
    [[nodiscard]] bool belongsHere(const std::string& target) const {
        const auto values = redirectQuery(target);
        return values && values->contains("state") && values->at("state") == pkce_.state;
    }

    void exchange(std::map<std::string, std::string> values, const std::stop_token& abandoned) {
        if (values.contains("error"))
            return outcome_->fail(refusal(values["error"]));
        if (values["code"].empty())
            return outcome_->fail("The answer of the web browser carries no authorization code.");
        try {
            const OAuthTokens tokens = OAuth(settings_).getAccessToken(
                runtime::urlEncode(values["code"]), redirectUri_, pkce_.verifier, abandoned);
            outcome_->succeed(tokens.accessToken, tokens.refreshToken);
        } catch (const std::exception& failure) {
            outcome_->fail(failure.what());
        }
    }

    OAuthSettings settings_;
    std::shared_ptr<Outcome> outcome_;
    Pkce pkce_;
    LoopbackListener listener_;
    std::string redirectUri_; // URL-encoded, in the same form in both requests
};

LoopbackAuthorization::LoopbackAuthorization(IAuthorizationHandler& listener, OAuthSettings settings,
                                             std::chrono::milliseconds redirectWait)
    : AuthorizationFlow(listener), redirect_(std::make_shared<Redirect>(std::move(settings), outcome())),
      redirectWait_(redirectWait) {}

LoopbackAuthorization::~LoopbackAuthorization() = default;

// The thread is not joined: once the flow is abandoned it ends at once on its own.
void LoopbackAuthorization::authorize(const std::string& address) {
    const auto deadline = LoopbackListener::clock::now() + redirectWait_;
    std::thread([redirect = redirect_, deadline] { redirect->wait(deadline); }).detach();
    BrowserLaunch{}.open(redirect_->address(address));
    runtime::logInfo("OAuthorizationHelper::authorizeToken() browser launched: %s",
                     redirect_->loggedAddress(address).c_str());
}

} // namespace web
