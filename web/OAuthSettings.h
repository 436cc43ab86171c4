#pragma once

#include <filesystem>
#include <string>

namespace core {
class IniProperties;
}

namespace web {

// Where and as whom the browser authorisation talks to the provider; the defaults are Gmail's.
struct OAuthSettings {
    // loopback: a one-shot listener on 127.0.0.1 receives the code (RFC 8252). title: the code is read
    // from the title of the provider's completion page in the browser.
    enum class Flow { loopback, title };

    Flow flow = Flow::loopback;
    std::string authorizationHost = "https://accounts.google.com";
    std::string tokenHost = "https://www.googleapis.com";
    // Already URL-encoded: the mail, the saved contacts and the addresses written to.
    std::string scope = "https%3A%2F%2Fmail.google.com%2F"
                        "%20https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fcontacts.readonly"
                        "%20https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fcontacts.other.readonly";
    std::string clientId = "52418093742-k7w3np0xq2hzc5rmy8tdj4fgb6sle9va.apps.googleusercontent.com";
    std::string clientSecret = "Tr8kWq2NvXb7LmYc4GsPa9Hj";
    std::filesystem::path caFile; // trusted besides the system store; empty for none
};

// The settings' values, each default where the settings have none.
[[nodiscard]] OAuthSettings readOAuthSettings(core::IniProperties& settings);

} // namespace web
