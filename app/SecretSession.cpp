#include "app/SecretSession.h"

#include <gmp.h>
#include <nettle/aes.h>
#include <nettle/cbc.h>
#include <nettle/hkdf.h>
#include <nettle/hmac.h>
#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace app {
namespace {

// The 1024-bit MODP group of RFC 2409 (Oakley group 2), generator 2.
constexpr const char* groupPrime = "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD1"
                                   "29024E088A67CC74020BBEA63B139B22514A08798E3404DD"
                                   "EF9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245"
                                   "E485B576625E7EC6F44C42E9A637ED6B0BFF5CB6F406B7ED"
                                   "EE386BFB5A899FA5AE9F24117C4B1FE649286651ECE65381"
                                   "FFFFFFFFFFFFFFFF";
constexpr unsigned long groupGenerator = 2;
constexpr std::size_t groupBytes = 128;

class number {
public:
    number() { mpz_init(value_); }
    explicit number(const char* hex) { mpz_init_set_str(value_, hex, 16); }
    number(const std::uint8_t* bytes, std::size_t size) : number() {
        mpz_import(value_, size, 1, 1, 1, 0, bytes);
    }
    ~number() { mpz_clear(value_); }
    number(const number&) = delete;
    number& operator=(const number&) = delete;

    mpz_t& operator*() { return value_; }
    [[nodiscard]] const mpz_t& operator*() const { return value_; }

    // Big-endian, without leading zeros.
    [[nodiscard]] std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> out((mpz_sizeinbase(value_, 2) + 7) / 8);
        std::size_t written = 0;
        mpz_export(out.data(), &written, 1, 1, 1, 0, value_);
        out.resize(written);
        return out;
    }

private:
    mpz_t value_;
};

void fillRandom(std::uint8_t* buffer, std::size_t size) {
    while (size > 0) {
        const ssize_t got = ::getrandom(buffer, size, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw std::system_error(errno, std::generic_category(), "getrandom");
        buffer += got;
        size -= static_cast<std::size_t>(got);
    }
}

// HKDF-SHA256 without salt or info, as the algorithm prescribes; no salt means a salt of zeros.
std::array<std::uint8_t, 16> deriveKey(const std::vector<std::uint8_t>& shared) {
    hmac_sha256_ctx mac;
    const std::array<std::uint8_t, SHA256_DIGEST_SIZE> salt{};
    hmac_sha256_set_key(&mac, salt.size(), salt.data());
    std::array<std::uint8_t, SHA256_DIGEST_SIZE> pseudoRandomKey{};
    hkdf_extract(&mac, reinterpret_cast<nettle_hash_update_func*>(hmac_sha256_update),
                 reinterpret_cast<nettle_hash_digest_func*>(hmac_sha256_digest), SHA256_DIGEST_SIZE,
                 shared.size(), shared.data(), pseudoRandomKey.data());
    hmac_sha256_set_key(&mac, pseudoRandomKey.size(), pseudoRandomKey.data());
    std::array<std::uint8_t, 16> key{};
    hkdf_expand(&mac, reinterpret_cast<nettle_hash_update_func*>(hmac_sha256_update),
                reinterpret_cast<nettle_hash_digest_func*>(hmac_sha256_digest), SHA256_DIGEST_SIZE, 0,
                nullptr, key.size(), key.data());
    ::explicit_bzero(pseudoRandomKey.data(), pseudoRandomKey.size());
    ::explicit_bzero(&mac, sizeof mac);
    return key;
}

} // namespace

SecretSession::SecretSession() {
    const number prime(groupPrime);
    fillRandom(privateKey_.data(), privateKey_.size());
    number exponent(privateKey_.data(), privateKey_.size());
    // Within [2, p - 2], so that neither key is trivial.
    number range;
    mpz_sub_ui(*range, *prime, 3);
    mpz_mod(*exponent, *exponent, *range);
    mpz_add_ui(*exponent, *exponent, 2);
    number publicValue;
    mpz_set_ui(*publicValue, groupGenerator);
    mpz_powm_sec(*publicValue, *publicValue, *exponent, *prime);
    publicKey_ = publicValue.bytes();
    const std::vector<std::uint8_t> reduced = exponent.bytes();
    privateKey_.fill(0);
    std::memcpy(privateKey_.data() + privateKey_.size() - reduced.size(), reduced.data(), reduced.size());
    mpz_set_ui(*exponent, 0);
}

SecretSession::~SecretSession() {
    ::explicit_bzero(privateKey_.data(), privateKey_.size());
    ::explicit_bzero(key_.data(), key_.size());
}

void SecretSession::agree(const std::vector<std::uint8_t>& peerKey) {
    const number prime(groupPrime);
    const number peer(peerKey.data(), peerKey.size());
    number highest;
    mpz_sub_ui(*highest, *prime, 1);
    if (peerKey.empty() || mpz_cmp_ui(*peer, 1) <= 0 || mpz_cmp(*peer, *highest) >= 0)
        throw std::runtime_error("the Secret Service sent an invalid public key");
    const number exponent(privateKey_.data(), privateKey_.size());
    number shared;
    mpz_powm_sec(*shared, *peer, *exponent, *prime);
    // Left-padded to the group's size before the key derivation.
    const std::vector<std::uint8_t> value = shared.bytes();
    std::vector<std::uint8_t> padded(groupBytes - value.size(), 0);
    padded.insert(padded.end(), value.begin(), value.end());
    key_ = deriveKey(padded);
    ::explicit_bzero(padded.data(), padded.size());
    mpz_set_ui(*shared, 0);
    agreed_ = true;
}

SecretSession::sealed SecretSession::seal(const std::string& secret) const {
    if (!agreed_)
        throw std::logic_error("no session key yet");
    sealed out;
    out.parameters.resize(AES_BLOCK_SIZE);
    fillRandom(out.parameters.data(), out.parameters.size());
    // PKCS#7: always one to a whole block of padding, each byte its count.
    const std::size_t padding = AES_BLOCK_SIZE - secret.size() % AES_BLOCK_SIZE;
    std::vector<std::uint8_t> plain(secret.begin(), secret.end());
    plain.insert(plain.end(), padding, static_cast<std::uint8_t>(padding));
    aes128_ctx cipher;
    aes128_set_encrypt_key(&cipher, key_.data());
    std::vector<std::uint8_t> iv = out.parameters;
    out.value.resize(plain.size());
    cbc_encrypt(&cipher, reinterpret_cast<nettle_cipher_func*>(aes128_encrypt), AES_BLOCK_SIZE, iv.data(),
                plain.size(), out.value.data(), plain.data());
    ::explicit_bzero(plain.data(), plain.size());
    ::explicit_bzero(&cipher, sizeof cipher);
    return out;
}

std::string SecretSession::open(const sealed& secret) const {
    if (!agreed_)
        throw std::logic_error("no session key yet");
    if (secret.parameters.size() != AES_BLOCK_SIZE || secret.value.empty() ||
        secret.value.size() % AES_BLOCK_SIZE != 0)
        throw std::runtime_error("the Secret Service sent a malformed secret");
    aes128_ctx cipher;
    aes128_set_decrypt_key(&cipher, key_.data());
    std::vector<std::uint8_t> iv = secret.parameters;
    std::string plain(secret.value.size(), '\0');
    cbc_decrypt(&cipher, reinterpret_cast<nettle_cipher_func*>(aes128_decrypt), AES_BLOCK_SIZE, iv.data(),
                plain.size(), reinterpret_cast<std::uint8_t*>(plain.data()), secret.value.data());
    ::explicit_bzero(&cipher, sizeof cipher);
    const auto padding = static_cast<std::uint8_t>(plain.back());
    const bool padded =
        padding >= 1 && padding <= AES_BLOCK_SIZE &&
        plain.find_first_not_of(static_cast<char>(padding), plain.size() - padding) == std::string::npos;
    if (!padded) {
        ::explicit_bzero(plain.data(), plain.size());
        throw std::runtime_error("the Secret Service sent a secret that does not decrypt");
    }
    plain.resize(plain.size() - padding);
    return plain;
}

} // namespace app
