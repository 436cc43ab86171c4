#include "ui/ChildProgram.h"

#include "runtime/log.h"
#include "runtime/pruntime_error.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ui {

namespace {

pid_t spawn(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> words = arguments;
    words.insert(words.begin(), program);
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int failure = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (failure != 0)
        throw runtime::pruntime_error(
            runtime::formatText("Can't run %s: %s", program.c_str(), std::strerror(failure)));
    return child;
}

// Through the system call: glibc 2.36 declares its wrapper without C linkage.
int openPidDescriptor(pid_t child) {
    return static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
}

// As a shell reports it: a program killed by a signal gives 128 plus the signal.
int exitStatus(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

ChildProgram* ChildProgram::start(const std::string& program, const std::vector<std::string>& arguments,
                                  QObject& owner) {
    const pid_t child = spawn(program, arguments);
    const int pidDescriptor = openPidDescriptor(child);
    if (pidDescriptor < 0) {
        runtime::logWarning("ChildProgram::start() can't follow %s: %s", program.c_str(),
                            std::strerror(errno));
        return nullptr;
    }
    return new ChildProgram(child, pidDescriptor, owner);
}

ChildProgram::ChildProgram(pid_t child, int pidDescriptor, QObject& owner)
    : QObject(&owner), child_(child), pidDescriptor_(pidDescriptor),
      notifier_(std::make_unique<QSocketNotifier>(pidDescriptor, QSocketNotifier::Read)) {
    connect(notifier_.get(), &QSocketNotifier::activated, this, &ChildProgram::onEnded);
}

ChildProgram::~ChildProgram() {
    notifier_.reset();
    ::close(pidDescriptor_);
}

// The descriptor turns readable once the program has ended, so this wait returns at once.
void ChildProgram::onEnded() {
    notifier_->setEnabled(false);
    int status = 0;
    const pid_t reaped = ::waitpid(child_, &status, WNOHANG);
    deleteLater();
    if (reaped == child_)
        emit ended(exitStatus(status));
}

} // namespace ui
