#pragma once

#include "tests/support/TestCertificates.h"
#include "tests/support/temp_dir.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support {

// A throwaway SMTP server for one test (aiosmtpd, run by Debian's python3) on 127.0.0.1 with a port that
// the operating system found free. It requires AUTH (PLAIN and LOGIN with the password, XOAUTH2 with the
// token) and stores each accepted message whole as <n>.eml, with its envelope as <n>.json, in its folder.
// Its certificate is signed by a throwaway CA. Started by the constructor, stopped by the destructor.
class SmtpServer {
public:
    enum class security {
        StartTls,    // offers and requires STARTTLS before AUTH
        ImplicitTls, // TLS from the first byte
        Plain,       // no TLS at all, AUTH in the clear
    };
    struct options {
        security mode = security::StartTls;
        std::string user;
        std::string password; // empty: no password is accepted
        std::string token;    // empty: no XOAUTH2 token is accepted
        // DNS names or IP addresses that the server certificate is issued for.
        std::vector<std::string> certificateNames{"localhost", "127.0.0.1"};
    };

    explicit SmtpServer(const options& settings);
    ~SmtpServer();
    SmtpServer(const SmtpServer&) = delete;
    SmtpServer& operator=(const SmtpServer&) = delete;

    [[nodiscard]] std::string host() const { return "127.0.0.1"; }
    [[nodiscard]] uint16_t port() const { return port_; }
    [[nodiscard]] std::filesystem::path caFile() const { return certificates_.caFile(); }
    // How many messages are stored completely.
    [[nodiscard]] int receivedCount() const;
    // The stored message number n (from 1) as received, and its envelope as JSON.
    [[nodiscard]] std::filesystem::path messageFile(int n) const;
    [[nodiscard]] std::filesystem::path envelopeFile(int n) const;
    [[nodiscard]] std::filesystem::path logFile() const { return folder_ / "smtp.log"; }

private:
    temp_dir folder_;
    TestCertificates certificates_;
    pid_t pid_ = -1;
    uint16_t port_ = 0;
};

} // namespace testing_support
