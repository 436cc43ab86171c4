#include "tests/support/DBusSession.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

extern char** environ;

namespace testing_support {
namespace {

constexpr const char* addressVariable = "DBUS_SESSION_BUS_ADDRESS";
// The daemon prints its address on this descriptor of its own.
constexpr int addressDescriptor = 3;
constexpr auto startTimeout = std::chrono::seconds(10);
constexpr const char* daemonLogName = "daemon.log";

class unique_fd {
public:
    explicit unique_fd(int fd) : fd_(fd) {}
    ~unique_fd() { ::close(fd_); }
    unique_fd(const unique_fd&) = delete;
    unique_fd& operator=(const unique_fd&) = delete;

    [[nodiscard]] int get() const { return fd_; }

private:
    int fd_;
};

class spawn_actions {
public:
    spawn_actions() { ::posix_spawn_file_actions_init(&actions_); }
    ~spawn_actions() { ::posix_spawn_file_actions_destroy(&actions_); }
    spawn_actions(const spawn_actions&) = delete;
    spawn_actions& operator=(const spawn_actions&) = delete;

    [[nodiscard]] posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

[[noreturn]] void throwErrno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

} // namespace

DBusSession::DBusSession() {
    writeConfig();
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throwErrno("pipe2");
    const unique_fd readEnd(ends[0]);
    {
        // Only the daemon keeps the write end, so its death ends our read.
        const unique_fd writeEnd(ends[1]);
        spawnDaemon(writeEnd.get());
    }
    try {
        readAddress(readEnd.get());
    } catch (...) {
        stopDaemon();
        throw;
    }
    if (const char* previous = std::getenv(addressVariable))
        previousAddress_ = previous;
    ::setenv(addressVariable, address_.c_str(), 1);
}

DBusSession::~DBusSession() {
    if (previousAddress_)
        ::setenv(addressVariable, previousAddress_->c_str(), 1);
    else
        ::unsetenv(addressVariable);
    stopDaemon();
}

void DBusSession::writeConfig() const {
    std::ofstream config(folder_ / "bus.conf");
    config << "<busconfig>\n"
              "  <type>session</type>\n"
              "  <listen>unix:dir="
           << folder_.path().string()
           << "</listen>\n"
              "  <auth>EXTERNAL</auth>\n"
              "  <policy context=\"default\">\n"
              "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
              "    <allow eavesdrop=\"true\"/>\n"
              "    <allow own=\"*\"/>\n"
              "  </policy>\n"
              "  <limit name=\"max_replies_per_connection\">50000</limit>\n"
              "</busconfig>\n";
    if (!config.flush())
        throw std::runtime_error("cannot write the bus configuration in " + folder_.path().string());
}

void DBusSession::spawnDaemon(int addressPipe) {
    spawn_actions actions;
    ::posix_spawn_file_actions_adddup2(actions.get(), addressPipe, addressDescriptor);
    ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Its complaints (such as a refused file limit when run as root) would only clutter the test output.
    const std::string log = (folder_ / daemonLogName).string();
    ::posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, log.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string program = "dbus-daemon";
    std::string config = "--config-file=" + (folder_ / "bus.conf").string();
    std::string print = "--print-address=" + std::to_string(addressDescriptor);
    std::string noFork = "--nofork";
    char* arguments[] = {program.data(), config.data(), print.data(), noFork.data(), nullptr};
    const int error = ::posix_spawnp(&daemon_, program.c_str(), actions.get(), nullptr, arguments, environ);
    if (error != 0) {
        daemon_ = -1;
        throw std::system_error(error, std::generic_category(), "cannot start dbus-daemon");
    }
}

void DBusSession::readAddress(int addressPipe) {
    const auto deadline = std::chrono::steady_clock::now() + startTimeout;
    std::string printed;
    while (printed.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{addressPipe, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled < 0)
            throwErrno("poll");
        if (polled == 0)
            throw std::runtime_error("dbus-daemon printed no address in time: " + daemonLog());
        char chunk[256];
        const ssize_t got = ::read(addressPipe, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            throw std::runtime_error("dbus-daemon ended before printing its address: " + daemonLog());
        printed.append(chunk, static_cast<size_t>(got));
    }
    address_ = printed.substr(0, printed.find('\n'));
}

std::string DBusSession::daemonLog() const {
    std::ifstream log(folder_ / daemonLogName);
    return std::string(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
}

void DBusSession::stopDaemon() {
    if (daemon_ <= 0)
        return;
    ::kill(daemon_, SIGKILL);
    while (::waitpid(daemon_, nullptr, 0) < 0 && errno == EINTR) {
    }
    daemon_ = -1;
}

} // namespace testing_support
