#pragma once

#include <string>

namespace web {

// The proof key of one authorisation request (RFC 7636, method S256) and its anti-forgery state.
struct Pkce {
    std::string verifier;  // sent only with the token request
    std::string challenge; // base64url of the verifier's SHA-256, sent with the authorisation request
    std::string state;

    // Fresh random values from the kernel.
    [[nodiscard]] static Pkce generate();
    [[nodiscard]] static std::string challengeOf(const std::string& verifier);
};

} // namespace web
