#include "runtime/child_output.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace runtime {
namespace {

constexpr size_t lineLimit = 4096;

class pipe_ends {
public:
    pipe_ends() {
        if (::pipe2(fds_, O_CLOEXEC) != 0)
            fds_[0] = fds_[1] = -1;
    }
    ~pipe_ends() {
        closeWriting();
        if (fds_[0] >= 0)
            ::close(fds_[0]);
    }
    pipe_ends(const pipe_ends&) = delete;
    pipe_ends& operator=(const pipe_ends&) = delete;

    [[nodiscard]] bool open() const { return fds_[0] >= 0; }
    [[nodiscard]] int reading() const { return fds_[0]; }
    [[nodiscard]] int writing() const { return fds_[1]; }
    void closeWriting() {
        if (fds_[1] >= 0)
            ::close(fds_[1]);
        fds_[1] = -1;
    }

private:
    int fds_[2];
};

// In a process group of its own, so that ending it reaches what it started.
pid_t spawn(const std::vector<std::string>& arguments, const pipe_ends& output) {
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, output.writing(), STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    const int error = ::posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? child : -1;
}

// What arrives until a line end, the end of the output or the deadline; the line when one is complete.
std::optional<std::string> readLine(int fd, std::chrono::steady_clock::time_point deadline) {
    std::string text;
    for (;;) {
        if (const auto end = text.find('\n'); end != std::string::npos)
            return text.substr(0, end);
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || text.size() >= lineLimit)
            return std::nullopt;
        pollfd readable{fd, POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        char buffer[512];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt;
        text.append(buffer, static_cast<size_t>(got));
    }
}

} // namespace

std::optional<std::string> firstLineOf(const std::vector<std::string>& arguments,
                                       std::chrono::milliseconds limit) {
    if (arguments.empty())
        return std::nullopt;
    pipe_ends output;
    if (!output.open())
        return std::nullopt;
    const pid_t child = spawn(arguments, output);
    output.closeWriting();
    if (child < 0)
        return std::nullopt;
    std::optional<std::string> line = readLine(output.reading(), std::chrono::steady_clock::now() + limit);
    // Done with it either way: a program that said its line has nothing more to give.
    ::kill(-child, SIGKILL);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return line;
}

} // namespace runtime
