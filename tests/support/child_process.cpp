#include "tests/support/child_process.h"

#include "tests/support/wait_for.h"

#include <csignal>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>

extern char** environ;

namespace testing_support {

child_process::child_process(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    if (::posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + arguments.front());
}

child_process::~child_process() {
    kill(SIGKILL);
}

void child_process::kill(int signal) {
    if (pid_ == 0)
        return;
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
}

void child_process::signal(int signal) {
    if (pid_ != 0)
        ::kill(pid_, signal);
}

std::optional<int> child_process::waitForExit(std::chrono::milliseconds timeout) {
    int status = 0;
    const bool ended = pid_ != 0 && waitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, timeout);
    if (!ended)
        return std::nullopt;
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace testing_support
