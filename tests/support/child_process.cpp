/*
 * Starts a program and keeps its process id until kill() or waitForExit() has reaped it. From then
 * on pid_ is 0 and later calls do nothing, so a number the system may have reused is not
 * signalled.
 */
#include "tests/support/child_process.h"

#include "tests/support/wait_for.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>

extern char** environ;

namespace testing_support {

child_process::child_process(const std::vector<std::string>& arguments, const std::filesystem::path& output) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    // Standard output is opened first because standard error is then made a copy of it. Both
    // append to the same file.
    if (!output.empty()) {
        ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                           0600);
        ::posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    const int spawned = ::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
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
    // The check for 0 comes first because waitpid would take 0 as any child of the process group.
    // WNOHANG returns 0 while the program runs, so the condition holds only once it is reaped.
    const bool ended = pid_ != 0 && waitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, timeout);
    if (!ended)
        return std::nullopt;
    pid_ = 0;
    // An exit with 3 gives 3; an end by SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace testing_support
