#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace runtime {

// The 8-byte DES key under which stored passwords and tokens are protected.
class protection_key {
public:
    static constexpr size_t size = 8;

    // The first 8 bytes of the key text; a shorter text is padded with zero bytes.
    explicit protection_key(std::string_view keyText);

    // The installation's key, read from keyFile. On first use the file is created, readable by its
    // owner only, with 8 random bytes; concurrent first starts agree on one key. Throws pruntime_error
    // when the file cannot be read or created, and when it is not 8 bytes owned by the user with mode 0600.
    [[nodiscard]] static protection_key forInstallation(const std::filesystem::path& keyFile);

    [[nodiscard]] const std::array<uint8_t, size>& bytes() const { return bytes_; }

private:
    std::array<uint8_t, size> bytes_{};
};

// DES-ECB over the text with its terminating zero, padded with zeros to whole blocks, then Base64.
// An empty text gives an empty result.
[[nodiscard]] std::string protect(std::string_view text, const protection_key& key);

// The reverse of protect: the decrypted bytes up to the first zero. Throws pruntime_error when the text
// is not Base64 or does not decode to whole 8-byte blocks.
[[nodiscard]] std::string unprotect(std::string_view text, const protection_key& key);

} // namespace runtime
