#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace app {

// The keys of one encrypted session with a Secret Service: a Diffie-Hellman exchange in the 1024-bit MODP
// group, HKDF-SHA256 over the shared secret for an AES-128 key, and secrets sealed with AES-CBC and PKCS#7
// padding, their IV beside them. Secrets never cross the bus in the clear.
class SecretSession {
public:
    static constexpr const char* algorithm = "dh-ietf1024-sha256-aes128-cbc-pkcs7";

    // A secret as it crosses the bus: the IV and the ciphertext.
    struct sealed {
        std::vector<std::uint8_t> parameters;
        std::vector<std::uint8_t> value;
    };

    // Draws a fresh private key.
    SecretSession();
    ~SecretSession();
    SecretSession(const SecretSession&) = delete;
    SecretSession& operator=(const SecretSession&) = delete;

    // Ours, for the service's OpenSession.
    [[nodiscard]] const std::vector<std::uint8_t>& publicKey() const { return publicKey_; }
    // Derives the session key from the service's public key; throws when that key is not a valid one.
    void agree(const std::vector<std::uint8_t>& peerKey);

    [[nodiscard]] sealed seal(const std::string& secret) const;
    // Throws when the ciphertext or its padding is malformed.
    [[nodiscard]] std::string open(const sealed& secret) const;

private:
    std::array<std::uint8_t, 128> privateKey_{};
    std::vector<std::uint8_t> publicKey_;
    std::array<std::uint8_t, 16> key_{};
    bool agreed_ = false;
};

} // namespace app
