#include "ui/ProblemReport.h"

#include "runtime/product.h"
#include "runtime/pruntime_error.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace ui {

namespace {

int waitForExit(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            throw runtime::pruntime_error(
                runtime::formatText("Can't wait for %s: %s", ProblemReport::program, std::strerror(errno)));
    }
    // A program killed by a signal reports it as the shell does.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

ProblemReport::ProblemReport(std::filesystem::path logFile) : logFile_(std::move(logFile)) {}

std::vector<std::string> ProblemReport::arguments() const {
    std::vector<std::string> arguments{"--subject", "Varnolt problem report",
                                       "--body",    "Please, write additional info here...",
                                       "--attach",  logFile_.string()};
    std::filesystem::path previous = logFile_;
    previous += ".old";
    std::error_code error;
    if (std::filesystem::exists(previous, error)) {
        arguments.push_back("--attach");
        arguments.push_back(previous.string());
    }
    arguments.push_back(runtime::product::supportAddress);
    return arguments;
}

// Started without a shell, so no attached path is ever read as shell syntax.
void ProblemReport::send() const {
    std::vector<std::string> words = arguments();
    words.insert(words.begin(), program);
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int failure = posix_spawnp(&child, program, nullptr, nullptr, argv.data(), environ);
    if (failure != 0)
        throw runtime::pruntime_error(
            runtime::formatText("Can't run %s: %s", program, std::strerror(failure)));
    if (const int status = waitForExit(child); status != 0)
        throw runtime::pruntime_error(runtime::formatText("%s error %d", program, status));
}

} // namespace ui
