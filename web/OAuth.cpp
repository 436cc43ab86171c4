#include "web/OAuth.h"

#include "runtime/log.h"
#include "web/HTTPConnection.h"
#include "web/HTTPRequest.h"
#include "web/InternetException.h"
#include "web/OAuthException.h"

namespace web {
namespace {

constexpr int32_t exchangeTimeoutMs = 20000;

// A plain text search: the provider writes its answer as `"name": "value"`.
std::string extractField(const std::string& body, const std::string& name) {
    const std::string opening = "\"" + name + "\": \"";
    const size_t start = body.find(opening);
    if (start == std::string::npos)
        throw OAuthException("getAccessToken: cannot find \"" + name + "\" param");
    const size_t valueStart = start + opening.size();
    const size_t end = body.find('"', valueStart);
    if (end == std::string::npos)
        throw OAuthException("getAccessToken: cannot find \"" + name + "\" param end");
    return body.substr(valueStart, end - valueStart);
}

} // namespace

OAuth::OAuth(OAuthSettings settings) : settings_(std::move(settings)) {}

OAuthTokens OAuth::getAccessToken(const std::string& code, const std::string& redirectUri,
                                  const std::string& codeVerifier, const std::stop_token& abort) const {
    runtime::logDebug("OAuth::getAccessToken() requesting...");
    try {
        std::string body = runtime::formatText(
            "grant_type=authorization_code&code=%s&client_id=%s&client_secret=%s&redirect_uri=%s",
            code.c_str(), settings_.clientId.c_str(), settings_.clientSecret.c_str(), redirectUri.c_str());
        if (!codeVerifier.empty())
            body += "&code_verifier=" + codeVerifier;
        const std::string answer = postTokenRequest(body, abort);
        OAuthTokens tokens{extractField(answer, "access_token"), extractField(answer, "refresh_token")};
        runtime::logDebug("OAuth::getAccessToken() success");
        return tokens;
    } catch (const std::exception& failure) {
        runtime::logError("OAuth::getAccessToken() failed: %s", failure.what());
        throw;
    }
}

std::string OAuth::refreshAccessToken(const std::string& refreshToken) const {
    runtime::logDebug("OAuth::refreshAccessToken() requesting...");
    try {
        const std::string answer = postTokenRequest(runtime::formatText(
            "grant_type=refresh_token&refresh_token=%s&client_id=%s&client_secret=%s", refreshToken.c_str(),
            settings_.clientId.c_str(), settings_.clientSecret.c_str()));
        std::string accessToken = extractField(answer, "access_token");
        runtime::logDebug("OAuth::refreshAccessToken() success");
        return accessToken;
    } catch (const std::exception& failure) {
        runtime::logError("OAuth::refreshAccessToken() failed: %s", failure.what());
        throw;
    }
}

// A token answer is a few hundred bytes; the default answer limit is plenty.
std::string OAuth::postTokenRequest(const std::string& body, const std::stop_token& abort) const {
    const auto session = Internet::open("Varnolt", {}, settings_.caFile);
    session->setConnectTimeout(exchangeTimeoutMs);
    session->setSendTimeout(exchangeTimeoutMs);
    const auto request = session->connect(settings_.tokenHost, {}, {})->openPost("/oauth2/v3/token");
    request->addHeader("Content-type: application/x-www-form-urlencoded");
    request->setBody(body);
    request->send(abort);
    if (request->statusCode() != 200)
        throw OAuthException(runtime::formatText("getAccessToken: bad response, code: %d, response: %s",
                                                 request->statusCode(), request->readBody().c_str()));
    return request->readBody();
}

std::string getDomain(const std::string& address) {
    const size_t at = address.find('@');
    if (at == std::string::npos)
        throw OAuthException(
            runtime::formatText("getDomain: cannot get domain from email: %s", address.c_str()));
    return address.substr(at + 1);
}

std::string xoauth2String(const std::string& address, const std::string& accessToken) {
    return "user=" + address + "\x01" + "auth=Bearer " + accessToken + "\x01\x01";
}

std::string fullAddress(const std::string& user, const std::string& mailDomain) {
    return user.find('@') != std::string::npos ? user : user + "@" + mailDomain;
}

} // namespace web
