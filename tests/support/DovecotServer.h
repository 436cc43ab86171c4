#pragma once

#include "tests/support/temp_dir.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support {

// A throwaway Dovecot for one test, on 127.0.0.1 with a plain IMAP port and an IMAPS port that the
// operating system found free. Its configuration, passwd-file users, Maildirs, logs and a throwaway CA
// with a server certificate signed by it all live in one mkdtemp folder; no system configuration is
// read. Started by the constructor, stopped (also when the test failed) by the destructor.
class DovecotServer {
public:
    struct options {
        // DNS names or IP addresses that the server certificate is issued for.
        std::vector<std::string> certificateNames{"localhost", "127.0.0.1"};
        // Set: XOAUTH2 logins too, each token checked by a GET of this address with the token appended;
        // the answer's "email" is the user and its "active" must be "true".
        std::string oauth2IntrospectionUrl{};
        std::filesystem::path oauth2CaFile{}; // what the introspection server is trusted with
        // False: the plain port offers no STARTTLS. Dovecot turns TLS on or off for all of its listeners
        // alike, so there is no IMAPS port then either.
        bool offerStartTls = true;
    };

    DovecotServer();
    explicit DovecotServer(const options& settings);
    ~DovecotServer();
    DovecotServer(const DovecotServer&) = delete;
    DovecotServer& operator=(const DovecotServer&) = delete;

    // Users can be added while the server runs.
    void addUser(const std::string& name, const std::string& password);
    // Both take the server away and bring it back on the same ports and with the same mail.
    void stop();
    void start();
    // Takes the server away at once, as a crash would: no process of it gets to finish what it does.
    void kill();
    [[nodiscard]] bool isRunning() const { return master_ > 0; }

    [[nodiscard]] std::string host() const { return "127.0.0.1"; }
    [[nodiscard]] uint16_t imapPort() const { return imapPort_; }
    [[nodiscard]] uint16_t imapsPort() const { return imapsPort_; }
    [[nodiscard]] std::filesystem::path caFile() const { return folder_ / "ca.pem"; }
    // The user's Maildir: the inbox at its root, every other folder in ".<name>".
    [[nodiscard]] std::filesystem::path maildir(const std::string& user) const;
    // Mails that Dovecot has written into a folder of the user's Maildir, whether or not it has answered
    // the client yet.
    [[nodiscard]] size_t deliveredMails(const std::string& user, const std::string& folder) const;
    [[nodiscard]] std::filesystem::path logFile() const { return folder_ / "dovecot.log"; }

private:
    void end(int signal);
    void prepareMailRoot() const;
    void writeConfig() const;
    [[nodiscard]] bool spawnAndWait();
    [[nodiscard]] bool accepting(uint16_t port) const;
    [[nodiscard]] std::filesystem::path mailRoot() const;

    temp_dir folder_;
    // Dovecot refuses to deliver mail as root, so a root test run keeps the mail under a chroot owned by
    // Dovecot's own account; an ordinary user runs everything as itself.
    bool asRoot_;
    uid_t mailUid_;
    gid_t mailGid_;
    uint16_t imapPort_;
    uint16_t imapsPort_;
    bool tls_;
    std::string oauth2IntrospectionUrl_;
    std::filesystem::path oauth2CaFile_;
    pid_t master_ = -1;
};

} // namespace testing_support
