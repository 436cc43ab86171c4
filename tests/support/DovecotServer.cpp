/*
 * Runs a real Dovecot out of one temporary folder. The constructor settles ports and accounts,
 * then writes certificates, mail folders and configuration before start(), because Dovecot reads
 * all of them when it comes up. start() repeats spawnAndWait(), which launches the master process
 * in a group of its own and polls the ports until they accept. stop() and kill() both go through
 * end(), which signals that group and waits until it is empty. master_ ties them together: a
 * positive pid means running and -1 means stopped, so starting twice or stopping twice does
 * nothing.
 */
#include "tests/support/DovecotServer.h"

#include "tests/support/TestCertificates.h"
#include "tests/support/loopback_address.h"
#include "tests/support/wait_for.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

extern char** environ;

namespace testing_support {
namespace {

// Applies to each attempt: with three attempts start() can wait 3 x 20 = 60 seconds for the ports
// before it throws, plus the time it takes to stop each attempt.
constexpr auto startTimeout = std::chrono::seconds(20);
// end() can spend this twice, once after the first signal and once more after SIGKILL.
constexpr auto stopTimeout = std::chrono::seconds(10);
constexpr int startAttempts = 3;

[[noreturn]] void throwErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// A port that the operating system just found free on 127.0.0.1.
uint16_t freePort() {
    // Binding to port 0 lets the kernel choose a free port, and getsockname then writes the chosen
    // number back into address.
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        throwErrno("socket");
    sockaddr_in address = loopbackAddress(0);
    socklen_t length = sizeof address;
    const bool found = ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(probe);
    if (!found)
        throwErrno("finding a free port");
    return ntohs(address.sin_port);
}

// A missing file gives an empty string rather than an error, so start() can build its message even
// if Dovecot never got as far as writing a log.
std::string readAll(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// getpwnam hands out static storage, so the struct is returned by value. Its string members still
// point into that storage; only the numeric ids stay valid after the next account lookup.
passwd accountOf(const char* name) {
    const passwd* account = ::getpwnam(name);
    if (account == nullptr)
        throw std::runtime_error(std::string("no account '") + name + "' for Dovecot");
    return *account;
}

std::string ownAccountName() {
    const passwd* account = ::getpwuid(::geteuid());
    if (account == nullptr)
        throw std::runtime_error("the test runs under an account without a name, which Dovecot needs");
    return account->pw_name;
}

} // namespace

DovecotServer::DovecotServer() : DovecotServer(options{}) {}

DovecotServer::DovecotServer(const options& settings)
    : asRoot_(::geteuid() == 0), mailUid_(::geteuid()), mailGid_(::getegid()), imapPort_(freePort()),
      imapsPort_(freePort()), tls_(settings.offerStartTls),
      oauth2IntrospectionUrl_(settings.oauth2IntrospectionUrl), oauth2CaFile_(settings.oauth2CaFile) {
    // The ids set above are those of the test's own account; a root run replaces them before the
    // mail folder is handed over and the configuration names them.
    if (asRoot_) {
        const passwd dovecot = accountOf("dovecot");
        mailUid_ = dovecot.pw_uid;
        mailGid_ = dovecot.pw_gid;
    }
    // The object is dropped at once; what counts is the files it leaves in the folder, which the
    // configuration and caFile() refer to by name.
    TestCertificates(folder_.path(), settings.certificateNames);
    prepareMailRoot();
    std::filesystem::create_directory(folder_ / "users");
    writeConfig();
    start();
}

DovecotServer::~DovecotServer() {
    stop();
}

void DovecotServer::addUser(const std::string& name, const std::string& password) {
    // In a passwd-file ':' separates the fields and a line break ends the entry, so either one
    // would change what Dovecot reads.
    if ((name + password).find_first_of(":\r\n") != std::string::npos)
        throw std::invalid_argument("a passwd-file entry cannot hold ':' or a line break");
    // The name becomes a file name under "users", where a '/' would point into another folder.
    if (name.find('/') != std::string::npos)
        throw std::invalid_argument("a user name for the test server cannot hold '/'");
    // One passwd-file per user: Dovecot finds a new one at once, where it might miss a change to a shared
    // one.
    std::ofstream users(folder_ / "users" / name);
    // User "ann" with password "pw" gets the file users/ann with the line "ann:{PLAIN}pw", which
    // the "users/%u" of the passdb finds at login. Adding the same name again overwrites the file
    // and so replaces the password.
    users << name << ":{PLAIN}" << password << "\n";
    if (!users.flush())
        throw std::runtime_error("cannot write the Dovecot users");
}

// Has to agree with the home that writeConfig() gives the static userdb, because mail_location is
// "maildir:~".
std::filesystem::path DovecotServer::maildir(const std::string& user) const {
    return mailRoot() / "mail" / user;
}

std::filesystem::path DovecotServer::mailRoot() const {
    return asRoot_ ? folder_ / "jail" : folder_.path();
}

void DovecotServer::prepareMailRoot() const {
    std::filesystem::create_directories(mailRoot() / "mail");
    if (!asRoot_)
        return;
    // The chroot itself must be passable for the mail account; what lies above it is not.
    std::filesystem::permissions(mailRoot(), std::filesystem::perms::owner_all |
                                                 std::filesystem::perms::group_exec |
                                                 std::filesystem::perms::others_exec);
    // Dovecot creates the Maildirs under the mail account's uid, which cannot write into a folder
    // that root has just made.
    if (::chown((mailRoot() / "mail").c_str(), mailUid_, mailGid_) != 0)
        throwErrno("chown of the Dovecot mail folder");
}

// first_valid_uid is set to the mail account because Dovecot otherwise turns away low uids, which
// system accounts usually have.
void DovecotServer::writeConfig() const {
    const std::string dir = folder_.path().string();
    const std::string self = ownAccountName();
    std::ofstream config(folder_ / "dovecot.conf");
    config << "base_dir = " << dir << "/run\n"
           << "state_dir = " << dir << "/state\n"
           << "listen = 127.0.0.1\n"
           << "protocols = imap\n"
           << "ssl = " << (tls_ ? "yes" : "no") << "\n"
           << "ssl_cert = <" << dir << "/server.pem\n"
           << "ssl_key = <" << dir << "/server.key\n"
           << "default_internal_user = " << self << "\n"
           << "default_login_user = " << (asRoot_ ? "dovenull" : self) << "\n"
           << "first_valid_uid = " << mailUid_ << "\n"
           << "log_path = " << dir << "/dovecot.log\n"
           << "mail_location = maildir:~\n"
           << "disable_plaintext_auth = no\n"
           << "auth_mechanisms = plain login" << (oauth2IntrospectionUrl_.empty() ? "" : " xoauth2") << "\n"
           << "auth_username_format = %u\n"
           << "auth_verbose = yes\n"
           << "auth_failure_delay = 0\n"

           << "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN " << dir << "/users/%u\n}\n";
    // Limited to xoauth2, so that a plain password is checked against the user files and not sent
    // for introspection.
    if (!oauth2IntrospectionUrl_.empty())
        config << "passdb {\n  driver = oauth2\n  mechanisms = xoauth2\n  args = " << dir
               << "/oauth2.conf\n}\n";
    // The "/./" marks a chroot for Dovecot. In a root run user "ann" gets
    // "<folder>/jail/./mail/ann": the process is locked into <folder>/jail and its home there is
    // /mail/ann. Without root the home is simply <folder>/mail/ann.
    config << "userdb {\n  driver = static\n  args = uid=" << mailUid_ << " gid=" << mailGid_
           << " home=" << mailRoot().string() << (asRoot_ ? "/./mail/%u" : "/mail/%u") << "\n}\n"
           << "service imap-login {\n"
           << "  inet_listener imap {\n    port = " << imapPort_ << "\n  }\n";
    if (tls_)
        config << "  inet_listener imaps {\n    port = " << imapsPort_ << "\n    ssl = yes\n  }\n";
    config << "}\n"
           // Without this socket Dovecot does not slow down logins after a refused one.
           << "service anvil {\n  unix_listener anvil-auth-penalty {\n    mode = 0\n  }\n}\n";
    // Dovecot refuses a chroot from the userdb that does not lie under one of these directories.
    if (asRoot_)
        config << "valid_chroot_dirs = " << mailRoot().string() << "\n";
    if (!config.flush())
        throw std::runtime_error("cannot write the Dovecot configuration");
    if (!oauth2IntrospectionUrl_.empty())
        std::ofstream(folder_ / "oauth2.conf") << "introspection_mode = get\n"
                                               << "introspection_url = " << oauth2IntrospectionUrl_ << "\n"
                                               << "username_attribute = email\n"
                                               << "active_attribute = active\n"
                                               << "active_value = true\n"
                                               << "tls_ca_cert_file = " << oauth2CaFile_.string() << "\n";
}

void DovecotServer::start() {
    if (isRunning())
        return;
    // A port freed a moment ago may still be held by a lingering process of the previous run.
    for (int attempt = 0; attempt < startAttempts; ++attempt) {
        // False means that Dovecot ended early or did not accept in time, which is worth another
        // try. A program that cannot be spawned throws and ends the loop at once.
        if (spawnAndWait())
            return;
    }
    throw std::runtime_error("Dovecot did not start:\n" + readAll(folder_ / "dovecot.out") +
                             readAll(logFile()));
}

bool DovecotServer::spawnAndWait() {
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Opened for appending, so the error that start() throws shows the output of every attempt and
    // not just of the last.
    const std::string output = (folder_ / "dovecot.out").string();
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                       0600);
    ::posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::string program = "dovecot";
    // Keeps the master in the foreground as a direct child. Otherwise it would detach, and master_
    // would name a process that had already ended.
    std::string foreground = "-F";
    std::string configOption = "-c";
    std::string config = (folder_ / "dovecot.conf").string();
    // The argument array needs writable char pointers, hence the named strings above, which have
    // to live until the spawn call returns.
    char* arguments[] = {program.data(), foreground.data(), configOption.data(), config.data(), nullptr};
    // Its own process group, so that stopping reaches the processes serving open connections too.
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    const int error = ::posix_spawnp(&master_, program.c_str(), &actions, &attributes, arguments, environ);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number and does not report it through errno. After a failure
    // the pid it stored is unspecified, so master_ is reset for isRunning().
    if (error != 0) {
        master_ = -1;
        throw std::system_error(error, std::generic_category(), "cannot start dovecot");
    }
    bool ended = false;
    const bool ready = waitFor(
        [&] {
            // WNOHANG makes this a mere check. A master that gave up, for example over a port in
            // use, is reaped here and ends the wait early.
            ended = ::waitpid(master_, nullptr, WNOHANG) == master_;
            return ended || (accepting(imapPort_) && (!tls_ || accepting(imapsPort_)));
        },
        startTimeout);
    if (ready && !ended)
        return true;
    // A reaped pid can be given to another process, so it is forgotten and not signalled. A master
    // that is alive but not ready is stopped, which frees the ports for the next attempt.
    if (ended)
        master_ = -1;
    else
        stop();
    return false;
}

// Any failure counts as "not yet", which keeps spawnAndWait() polling. The probe connection is
// closed without a byte sent.
bool DovecotServer::accepting(uint16_t port) const {
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    const sockaddr_in address = loopbackAddress(port);
    const bool connected = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    return connected;
}

size_t DovecotServer::deliveredMails(const std::string& user, const std::string& folder) const {
    size_t count = 0;
    std::error_code error;
    // Maildir delivery writes into "tmp" and moves the finished file on, so "tmp" is left out. Two
    // mails in .Sent/new and one in .Sent/cur give 3 for "Sent"; a folder that does not exist yet
    // adds nothing, as its error goes into the error code.
    for (const char* part : {"new", "cur"}) {
        for (const auto& entry :
             std::filesystem::directory_iterator(maildir(user) / ("." + folder) / part, error))
            count += entry.is_regular_file(error) ? 1 : 0;
    }
    return count;
}

void DovecotServer::stop() {
    end(SIGTERM);
}

void DovecotServer::kill() {
    end(SIGKILL);
}

void DovecotServer::end(int signal) {
    if (!isRunning())
        return;
    // The group id equals the master's pid because the process was spawned with process group 0. A
    // negative pid addresses the whole group.
    const pid_t group = master_;
    ::kill(-group, signal);
    bool masterEnded = false;
    const auto allEnded = [&] {
        // Remembered across calls: once waitpid has reaped the master it is no longer a child, and
        // asking again would fail.
        masterEnded = masterEnded || ::waitpid(master_, nullptr, WNOHANG) == master_;
        // Signal 0 delivers nothing and only tests whether the group still has a member. An
        // unreaped master would still count as one, so it has to be collected first.
        return masterEnded && ::kill(-group, 0) != 0;
    };
    if (!waitFor(allEnded, stopTimeout)) {
        ::kill(-group, SIGKILL);
        // The master is this process's own child and has to be reaped here. A signal may interrupt
        // the blocking wait, which then resumes.
        if (!masterEnded) {
            while (::waitpid(master_, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
        // SIGKILL cannot be ignored; the stragglers are gone once the kernel has reaped them.
        static_cast<void>(waitFor([&] { return ::kill(-group, 0) != 0; }, stopTimeout));
    }
    // Reset only after the group was waited for, so that a following start() finds the ports
    // released.
    master_ = -1;
}

} // namespace testing_support
