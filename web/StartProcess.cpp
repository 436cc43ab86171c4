#include "web/StartProcess.h"

#include "runtime/log.h"

#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace web {

bool StartProcessIntegrityLevelLow(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    const int error = ::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        runtime::logError("StartProcessIntegrityLevelLow() error: %d", error);
        return false;
    }
    // Left unreaped, each finished child would stay a zombie for the life of the tray application.
    std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
    return true;
}

} // namespace web
