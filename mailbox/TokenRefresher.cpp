#include "mailbox/TokenRefresher.h"

#include "runtime/log.h"
#include "web/OAuth.h"

namespace mailbox {

TokenRefresher::TokenRefresher(web::OAuthSettings settings, token_store store)
    : settings_(std::move(settings)), store_(std::move(store)) {}

std::optional<std::string> TokenRefresher::renew(const core::LoginData& login) const {
    if (!login.oauth || login.refreshToken.empty())
        return std::nullopt;
    try {
        std::string accessToken = web::OAuth(settings_).refreshAccessToken(login.refreshToken);
        store_(accessToken);
        runtime::logInfo("TokenRefresher::renew() access token renewed");
        return accessToken;
    } catch (const std::exception&) {
        // The exchange has logged the cause.
        return std::nullopt;
    }
}

} // namespace mailbox
