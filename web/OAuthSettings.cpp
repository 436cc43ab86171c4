#include "web/OAuthSettings.h"

#include "core/IniProperties.h"
#include "core/SettingsKeys.h"

namespace web {
namespace {

namespace keys = core::settings_keys;

void readInto(core::IniProperties& settings, const char* key, std::string& value) {
    if (std::string text = settings.getConnectionText(key); !text.empty())
        value = std::move(text);
}

} // namespace

OAuthSettings readOAuthSettings(core::IniProperties& settings) {
    OAuthSettings read;
    if (settings.getConnectionText(keys::oauthFlow) == "title")
        read.flow = OAuthSettings::Flow::title;
    readInto(settings, keys::oauthAuthorizationHost, read.authorizationHost);
    readInto(settings, keys::oauthTokenHost, read.tokenHost);
    readInto(settings, keys::oauthScope, read.scope);
    readInto(settings, keys::oauthClientId, read.clientId);
    readInto(settings, keys::oauthClientSecret, read.clientSecret);
    read.caFile = settings.getCaFile();
    return read;
}

} // namespace web
