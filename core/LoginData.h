#pragma once

#include <string>

namespace core {

// The mailbox credentials as the settings hold them; password and tokens are plain text in memory only.
struct LoginData {
    std::string user;
    std::string password;
    bool oauth = false;
    std::string accessToken;
    std::string refreshToken;

    bool operator==(const LoginData&) const = default;
};

} // namespace core
