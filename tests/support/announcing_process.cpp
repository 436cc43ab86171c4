/*
 * Starts a daemon that holds the write end of a pipe and blocks until a whole line arrives, the
 * daemon ends or the time runs out. spawnDaemon sets up the child's descriptors and readLine waits
 * at the other end. When the wait fails the child is killed and reaped before the exception
 * leaves, so a caller owns a process only if it got one back, and must then hand its pid to
 * killAndReap.
 */
#include "tests/support/announcing_process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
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

// Closes its descriptor at the end of the scope, also when an exception passes. It cannot be
// copied, since two owners would close the same number twice.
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

// Reads errno, so it must directly follow the failed call.
[[noreturn]] void throwErrno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// A file that cannot be opened gives an empty text, so the caller's error message is still built.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

pid_t spawnDaemon(const std::vector<std::string>& arguments, const std::filesystem::path& log, int pipe) {
    // Both pipe ends are close-on-exec, but the copy dup2 makes is not, so the announcing
    // descriptor alone survives into the program.
    spawn_actions actions;
    ::posix_spawn_file_actions_adddup2(actions.get(), pipe, announcingDescriptor);
    ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Its complaints (such as a refused file limit when run as root) would only clutter the test output.
    ::posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0600);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp returns its error number instead of setting errno, hence no throwErrno here.
    const int error = ::posix_spawnp(&pid, argv[0], actions.get(), nullptr, argv.data(), environ);
    if (error != 0)
        throw std::system_error(error, std::generic_category(), "cannot start " + arguments.front());
    return pid;
}

std::string readLine(int pipe, std::chrono::seconds timeout, const std::string& name,
                     const std::filesystem::path& log) {
    // One fixed deadline for all rounds: an interrupted poll or a line arriving in pieces does not
    // extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string printed;
    while (printed.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{pipe, POLLIN, 0};
        // A negative timeout would make poll wait forever, so a deadline passed by 5 ms becomes 0,
        // a last look without waiting.
        const int polled = ::poll(&ready, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled < 0)
            throwErrno("poll");
        if (polled == 0)
            throw std::runtime_error(name + " announced nothing in time: " + fileText(log));
        char chunk[256];
        const ssize_t got = ::read(pipe, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero bytes mean that no write end is open any more.
        if (got <= 0)
            throw std::runtime_error(name + " ended before announcing itself: " + fileText(log));
        printed.append(chunk, static_cast<size_t>(got));
    }
    // A read may bring more than the line: "99\nmore" gives "99" and the rest is dropped.
    return printed.substr(0, printed.find('\n'));
}

} // namespace

announced_process spawnAnnouncing(const std::vector<std::string>& arguments, const std::filesystem::path& log,
                                  std::chrono::seconds timeout) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throwErrno("pipe2");
    const unique_fd readEnd(ends[0]);
    announced_process daemon;
    {
        // Only the daemon keeps the write end, so its death ends our read.
        const unique_fd writeEnd(ends[1]);
        daemon.pid = spawnDaemon(arguments, log, writeEnd.get());
    }
    try {
        daemon.line = readLine(readEnd.get(), timeout, arguments.front(), log);
    } catch (...) {
        // announced_process has no destructor, so nothing else would stop the child.
        killAndReap(daemon.pid);
        throw;
    }
    return daemon;
}

void killAndReap(pid_t& pid) {
    if (pid <= 0)
        return;
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    // The caller's variable is reset, which makes a second call do nothing.
    pid = -1;
}

} // namespace testing_support
