#include "web/Pkce.h"

#include "runtime/base64.h"
#include "runtime/pruntime_error.h"

#include <nettle/sha2.h>
#include <sys/random.h>

#include <array>

namespace web {
namespace {

// Base64 with the URL alphabet and no padding, as RFC 7636 asks.
std::string base64Url(std::string_view bytes) {
    std::string text = runtime::base64Encode(bytes);
    std::erase_if(text, [](char c) { return c == '=' || c == '\n' || c == '\r'; });
    for (char& c : text)
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    return text;
}

std::string randomText(size_t bytes) {
    std::string random(bytes, '\0');
    if (::getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size()))
        throw runtime::pruntime_error("no random bytes for the authorisation request");
    return base64Url(random);
}

} // namespace

Pkce Pkce::generate() {
    Pkce pkce;
    pkce.verifier = randomText(32);
    pkce.challenge = challengeOf(pkce.verifier);
    pkce.state = randomText(16);
    return pkce;
}

std::string Pkce::challengeOf(const std::string& verifier) {
    sha256_ctx context{};
    sha256_init(&context);
    sha256_update(&context, verifier.size(), reinterpret_cast<const uint8_t*>(verifier.data()));
    std::array<uint8_t, SHA256_DIGEST_SIZE> digest{};
    sha256_digest(&context, digest.size(), digest.data());
    return base64Url({reinterpret_cast<const char*>(digest.data()), digest.size()});
}

} // namespace web
