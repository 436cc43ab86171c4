#include "runtime/base64.h"
#include "runtime/protection.h"
#include "runtime/pruntime_error.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>

#include <fstream>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using runtime::base64Decode;
using runtime::base64Encode;
using runtime::protect;
using runtime::protection_key;
using runtime::pruntime_error;
using runtime::unprotect;
using testing::HasSubstr;

namespace {

const protection_key key("s3cr3tK!");

std::string bytesOf(std::initializer_list<unsigned char> values) {
    return std::string(values.begin(), values.end());
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

TEST(ProtectionTest, EncryptsWithRealDes) {
    // Published DES vectors; the second key is weak, as the zero padding of a short key text can be.
    const struct {
        const char* name;
        std::string key;
        std::string plain;
        std::string cipher;
    } rows[] = {
        {"textbook key", bytesOf({0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1}),
         bytesOf({0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}),
         bytesOf({0x85, 0xE8, 0x13, 0x54, 0x0F, 0x0A, 0xB4, 0x05})},
        {"all-zero key", std::string(8, '\0'), bytesOf({0xDD, 0x7F, 0x12, 0x1C, 0xA5, 0x01, 0x56, 0x19}),
         bytesOf({0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})},
    };
    for (const auto& row : rows) {
        const protection_key rowKey(row.key);
        // The plain block has no zero byte, so unprotect returns it whole.
        EXPECT_EQ(unprotect(base64Encode(row.cipher), rowKey), row.plain) << row.name;
        EXPECT_EQ(base64Decode(protect(row.plain, rowKey)).substr(0, 8), row.cipher) << row.name;
    }
}

TEST(ProtectionTest, PadsWithTerminatorToWholeBlocks) {
    const struct {
        size_t length;
        size_t blocks;
    } rows[] = {{1, 1}, {7, 1}, {8, 2}, {15, 2}, {16, 3}, {100, 13}};
    for (const auto& row : rows) {
        const std::string password(row.length, 'p');
        const std::string protectedText = protect(password, key);
        EXPECT_EQ(base64Decode(protectedText).size(), row.blocks * 8) << row.length;
        EXPECT_EQ(unprotect(protectedText, key), password) << row.length;
    }
}

TEST(ProtectionTest, EmptyTextStaysEmpty) {
    EXPECT_EQ(protect("", key), "");
    EXPECT_EQ(unprotect("", key), "");
}

TEST(ProtectionTest, RoundTripsEveryNonZeroByte) {
    std::string text;
    for (int value = 1; value < 256; ++value)
        text += static_cast<char>(value);
    EXPECT_EQ(unprotect(protect(text, key), key), text);
}

TEST(ProtectionTest, EqualBlocksEncryptAlikeAsInEcb) {
    const std::string encrypted = base64Decode(protect(std::string(16, 'x'), key));
    ASSERT_EQ(encrypted.size(), 24u);
    EXPECT_EQ(encrypted.substr(0, 8), encrypted.substr(8, 8));
}

TEST(ProtectionTest, ShortKeyTextIsPaddedWithZeros) {
    const std::string protectedText = protect("password", protection_key("abc"));
    EXPECT_EQ(unprotect(protectedText, protection_key(std::string("abc\0\0\0\0\0", 8))), "password");
    EXPECT_EQ(unprotect(protect("password", protection_key("")), protection_key(std::string(8, '\0'))),
              "password");
    EXPECT_NE(unprotect(protectedText, protection_key("abd")), "password");
}

TEST(ProtectionTest, OnlyTheFirstEightKeyBytesCount) {
    EXPECT_EQ(unprotect(protect("password", protection_key("12345678")), protection_key("12345678-longer")),
              "password");
}

TEST(ProtectionTest, ValuesOfOneKeyDoNotOpenUnderAnother) {
    const std::string protectedText = protect("password", key);
    EXPECT_NE(unprotect(protectedText, protection_key("other!!!")), "password");
    EXPECT_NE(protect("password", protection_key("other!!!")), protectedText);
}

TEST(ProtectionTest, UnprotectRejectsMalformedText) {
    const struct {
        const char* name;
        std::string text;
        const char* error;
    } rows[] = {
        {"12 bytes", base64Encode(std::string(12, 'x')), "encoded text size must be divisible by 8"},
        {"1 byte", base64Encode("x"), "encoded text size must be divisible by 8"},
        {"not Base64", "abc*", "base64 decode failure"},
    };
    for (const auto& row : rows) {
        try {
            static_cast<void>(unprotect(row.text, key));
            ADD_FAILURE() << row.name << " accepted";
        } catch (const pruntime_error& error) {
            EXPECT_STREQ(error.what(), row.error) << row.name;
        }
    }
}

class InstallationKeyTest : public testing::Test {
protected:
    testing_support::temp_dir folder_;
    const std::filesystem::path keyFile_ = folder_ / "varnolt.key";
};

TEST_F(InstallationKeyTest, CreatesPrivateRandomKeyOnceAndReusesIt) {
    const std::string protectedText = protect("password", protection_key::forInstallation(keyFile_));

    struct stat status {};
    ASSERT_EQ(::stat(keyFile_.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    const std::string keyBytes = readFile(keyFile_);
    ASSERT_EQ(keyBytes.size(), 8u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 1)
        << "temporary file left";

    EXPECT_EQ(unprotect(protectedText, protection_key::forInstallation(keyFile_)), "password");
    EXPECT_EQ(readFile(keyFile_), keyBytes);
    EXPECT_EQ(unprotect(protectedText, protection_key(keyBytes)), "password");
}

TEST_F(InstallationKeyTest, InstallationsGetDifferentKeys) {
    testing_support::temp_dir other;
    const auto first = protection_key::forInstallation(keyFile_);
    const auto second = protection_key::forInstallation(other / "varnolt.key");
    EXPECT_NE(first.bytes(), second.bytes());
    EXPECT_NE(unprotect(protect("password", first), second), "password");
}

TEST_F(InstallationKeyTest, ReadsAnExistingKeyFile) {
    std::ofstream(keyFile_) << "k3y-8byt";
    ::chmod(keyFile_.c_str(), 0600);
    EXPECT_EQ(protection_key::forInstallation(keyFile_).bytes(), protection_key("k3y-8byt").bytes());
}

TEST_F(InstallationKeyTest, AnUnsoundKeyFileIsAnError) {
    const struct {
        const char* name;
        std::string content;
        mode_t mode;
        const char* error;
    } rows[] = {
        {"empty", "", 0600, "does not hold 8 bytes"},
        {"too short", "abc", 0600, "does not hold 8 bytes"},
        {"too long", "123456789", 0600, "does not hold 8 bytes"},
        {"readable by the group", "k3y-8byt", 0640, "is not private to its owner (mode 0600)"},
        {"readable by all", "k3y-8byt", 0644, "is not private to its owner (mode 0600)"},
        {"read-only", "k3y-8byt", 0400, "is not private to its owner (mode 0600)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::ofstream(keyFile_, std::ios::binary | std::ios::trunc) << row.content;
        ASSERT_EQ(::chmod(keyFile_.c_str(), row.mode), 0);
        EXPECT_THAT([&] { (void)protection_key::forInstallation(keyFile_); },
                    testing::ThrowsMessage<pruntime_error>("protection key '" + keyFile_.string() + "' " +
                                                           row.error));
        EXPECT_EQ(readFile(keyFile_), row.content) << "left as it was";
    }
}

TEST_F(InstallationKeyTest, AKeyFileOfAnotherUserIsAnError) {
    std::ofstream(keyFile_) << "k3y-8byt";
    ::chmod(keyFile_.c_str(), 0600);
    if (::chown(keyFile_.c_str(), 65534, 65534) != 0)
        GTEST_SKIP() << "only the superuser can hand a file to another user";
    EXPECT_THAT([&] { (void)protection_key::forInstallation(keyFile_); },
                testing::ThrowsMessage<pruntime_error>(HasSubstr("is not private to its owner")));
}

TEST_F(InstallationKeyTest, ConcurrentFirstStartsAgreeOnOneKey) {
    constexpr int starts = 8;
    std::vector<std::array<uint8_t, 8>> keys(starts);
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < starts; ++i)
            threads.emplace_back([&, i] { keys[i] = protection_key::forInstallation(keyFile_).bytes(); });
    }
    EXPECT_EQ(std::set(keys.begin(), keys.end()).size(), 1u);
    EXPECT_EQ(protection_key(readFile(keyFile_)).bytes(), keys.front());
}

TEST_F(InstallationKeyTest, UnreadableKeyFileFailsClearly) {
    std::filesystem::create_directory(keyFile_);
    try {
        static_cast<void>(protection_key::forInstallation(keyFile_));
        FAIL() << "a folder was taken as key";
    } catch (const pruntime_error& error) {
        EXPECT_THAT(error.what(), HasSubstr("cannot read protection key '" + keyFile_.string() + "'"));
    }
}

TEST_F(InstallationKeyTest, MissingFolderFailsClearly) {
    try {
        static_cast<void>(protection_key::forInstallation(folder_ / "missing" / "varnolt.key"));
        FAIL() << "no key file can be created there";
    } catch (const pruntime_error& error) {
        EXPECT_THAT(error.what(), HasSubstr("cannot create protection key"));
    }
}

} // namespace
