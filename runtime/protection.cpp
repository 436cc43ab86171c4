#include "runtime/protection.h"

#include "runtime/base64.h"
#include "runtime/pruntime_error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <nettle/des.h>
#include <optional>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace runtime {

namespace {

static_assert(protection_key::size == DES_KEY_SIZE && DES_KEY_SIZE == DES_BLOCK_SIZE);

// DES in ECB mode: every block is encrypted on its own.
class des_cipher {
public:
    explicit des_cipher(const protection_key& key) {
        std::array<uint8_t, DES_KEY_SIZE> bytes = key.bytes();
        ::des_fix_parity(bytes.size(), bytes.data(), bytes.data());
        // A weak key (all-zero padding of a short key text makes one) is reported, yet installed.
        static_cast<void>(::des_set_key(&context_, bytes.data()));
    }

    [[nodiscard]] std::string encrypt(std::string_view blocks) const { return apply(::des_encrypt, blocks); }
    [[nodiscard]] std::string decrypt(std::string_view blocks) const { return apply(::des_decrypt, blocks); }

private:
    using operation = void (*)(const des_ctx*, size_t, uint8_t*, const uint8_t*);

    [[nodiscard]] std::string apply(operation run, std::string_view blocks) const {
        std::string out(blocks.size(), '\0');
        run(&context_, blocks.size(), reinterpret_cast<uint8_t*>(out.data()),
            reinterpret_cast<const uint8_t*>(blocks.data()));
        return out;
    }

    des_ctx context_{};
};

class file_descriptor {
public:
    explicit file_descriptor(int fd) : fd_(fd) {}
    ~file_descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    file_descriptor(const file_descriptor&) = delete;
    file_descriptor& operator=(const file_descriptor&) = delete;

    [[nodiscard]] int get() const { return fd_; }

private:
    int fd_;
};

// A private file (mode 0600) created next to its destination, removed again when it goes out of scope.
class temporary_file {
public:
    explicit temporary_file(const std::filesystem::path& destination)
        : path_(destination.string() + ".XXXXXX"), file_(::mkostemp(path_.data(), O_CLOEXEC)) {}
    ~temporary_file() {
        if (file_.get() >= 0)
            ::unlink(path_.c_str());
    }
    temporary_file(const temporary_file&) = delete;
    temporary_file& operator=(const temporary_file&) = delete;

    [[nodiscard]] const std::string& path() const { return path_; }
    [[nodiscard]] const file_descriptor& descriptor() const { return file_; }

private:
    std::string path_;
    file_descriptor file_;
};

pruntime_error keyFileError(const char* what, const std::filesystem::path& keyFile, int error) {
    return pruntime_error(
        formatText("cannot %s protection key '%s': %s", what, keyFile.c_str(), std::strerror(error)));
}

// Only a file as this program creates it holds a key: a shorter one would be padded with zeros, and one
// that others may read or replace protects nothing.
void checkKeyFile(const file_descriptor& file, const std::filesystem::path& keyFile) {
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        throw keyFileError("read", keyFile, errno);
    if (!S_ISREG(status.st_mode))
        throw keyFileError("read", keyFile, S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
    if (status.st_size != static_cast<off_t>(protection_key::size))
        throw pruntime_error(
            formatText("protection key '%s' does not hold %zu bytes", keyFile.c_str(), protection_key::size));
    if (status.st_uid != ::geteuid() || (status.st_mode & 07777) != 0600)
        throw pruntime_error(
            formatText("protection key '%s' is not private to its owner (mode 0600)", keyFile.c_str()));
}

// The key text of an existing file; nothing when there is no file.
std::optional<std::string> readKeyFile(const std::filesystem::path& keyFile) {
    const file_descriptor file(::open(keyFile.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw keyFileError("read", keyFile, errno);
    }
    checkKeyFile(file, keyFile);
    std::string text(protection_key::size, '\0');
    size_t filled = 0;
    while (filled < text.size()) {
        const ssize_t count = ::read(file.get(), text.data() + filled, text.size() - filled);
        if (count == 0)
            break;
        if (count < 0 && errno != EINTR)
            throw keyFileError("read", keyFile, errno);
        filled += static_cast<size_t>(std::max<ssize_t>(count, 0));
    }
    text.resize(filled);
    return text;
}

std::string randomKeyText(const std::filesystem::path& keyFile) {
    std::string bytes(protection_key::size, '\0');
    size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t count = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (count < 0 && errno != EINTR)
            throw keyFileError("create", keyFile, errno);
        filled += static_cast<size_t>(std::max<ssize_t>(count, 0));
    }
    return bytes;
}

void writeAll(const file_descriptor& file, std::string_view bytes, const std::filesystem::path& keyFile) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(file.get(), bytes.data(), bytes.size());
        if (count < 0 && errno != EINTR)
            throw keyFileError("create", keyFile, errno);
        bytes.remove_prefix(static_cast<size_t>(std::max<ssize_t>(count, 0)));
    }
    if (::fsync(file.get()) != 0)
        throw keyFileError("create", keyFile, errno);
}

void syncFolder(const std::filesystem::path& folder) {
    const file_descriptor directory(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Only durability is at stake here: the key is already in place.
    if (directory.get() >= 0)
        ::fsync(directory.get());
}

// Writes a new random key next to keyFile and links it into place, which fails rather than replaces
// when a concurrent start got there first; then nothing is returned and that start's key counts.
std::optional<std::string> createKeyFile(const std::filesystem::path& keyFile) {
    const temporary_file temporary(keyFile);
    if (temporary.descriptor().get() < 0)
        throw keyFileError("create", keyFile, errno);
    const std::string key = randomKeyText(keyFile);
    writeAll(temporary.descriptor(), key, keyFile);
    if (::link(temporary.path().c_str(), keyFile.c_str()) != 0) {
        if (errno == EEXIST)
            return std::nullopt;
        throw keyFileError("create", keyFile, errno);
    }
    syncFolder(keyFile.parent_path());
    return key;
}

} // namespace

protection_key::protection_key(std::string_view keyText) {
    std::copy_n(keyText.begin(), std::min(keyText.size(), bytes_.size()), bytes_.begin());
}

protection_key protection_key::forInstallation(const std::filesystem::path& keyFile) {
    if (auto text = readKeyFile(keyFile))
        return protection_key(*text);
    if (auto created = createKeyFile(keyFile))
        return protection_key(*created);
    if (auto text = readKeyFile(keyFile))
        return protection_key(*text);
    throw keyFileError("read", keyFile, ENOENT);
}

std::string protect(std::string_view text, const protection_key& key) {
    if (text.empty())
        return {};
    std::string padded(text);
    padded.resize((text.size() / DES_BLOCK_SIZE + 1) * DES_BLOCK_SIZE, '\0');
    return base64Encode(des_cipher(key).encrypt(padded));
}

std::string unprotect(std::string_view text, const protection_key& key) {
    const std::string encrypted = base64Decode(text);
    if (encrypted.size() % DES_BLOCK_SIZE != 0)
        throw pruntime_error("encoded text size must be divisible by 8");
    const std::string plain = des_cipher(key).decrypt(encrypted);
    return plain.substr(0, plain.find('\0'));
}

} // namespace runtime
