#pragma once

#include "core/LoginData.h"
#include "web/OAuthSettings.h"

#include <functional>
#include <optional>
#include <string>

namespace mailbox {

// Renews the expired access token of a browser-authorised login with its stored refresh token, so that a
// refused XOAUTH2 login can be tried once more before it counts as failed.
class TokenRefresher {
public:
    // Keeps the new access token with the login settings (protected there).
    using token_store = std::function<void(const std::string& accessToken)>;

    TokenRefresher(web::OAuthSettings settings, token_store store);

    // The new access token, already stored; nothing (logged) when the login has no refresh token or the
    // provider gave none.
    [[nodiscard]] std::optional<std::string> renew(const core::LoginData& login) const;

private:
    web::OAuthSettings settings_;
    token_store store_;
};

} // namespace mailbox
