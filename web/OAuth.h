#pragma once

#include "web/OAuthSettings.h"

#include <stop_token>
#include <string>

namespace web {

struct OAuthTokens {
    std::string accessToken;
    std::string refreshToken;
};

// The token endpoint of the provider: exchanges an authorisation code or a refresh token for tokens.
class OAuth {
public:
    explicit OAuth(OAuthSettings settings);

    // The code as it goes into the request body. redirectUri and codeVerifier are those of the
    // authorisation request (the verifier empty when it carried no PKCE challenge). Throws OAuthException,
    // or Internet::exception when no answer could be had or a stop was requested on abort.
    [[nodiscard]] OAuthTokens getAccessToken(const std::string& code, const std::string& redirectUri,
                                             const std::string& codeVerifier = {},
                                             const std::stop_token& abort = {}) const;
    // A new access token for a stored refresh token; same failures.
    [[nodiscard]] std::string refreshAccessToken(const std::string& refreshToken) const;

private:
    [[nodiscard]] std::string postTokenRequest(const std::string& body,
                                               const std::stop_token& abort = {}) const;

    OAuthSettings settings_;
};

// The text after the first "@"; throws OAuthException for an address without one.
[[nodiscard]] std::string getDomain(const std::string& address);
// The SASL XOAUTH2 initial response before base64.
[[nodiscard]] std::string xoauth2String(const std::string& address, const std::string& accessToken);
// The user name itself when it contains "@", else user name + "@" + the provider's mail domain.
[[nodiscard]] std::string fullAddress(const std::string& user, const std::string& mailDomain);

} // namespace web
