#include "core/FatalError.h"

#include "runtime/log.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <system_error>

extern char** environ;

namespace core {
namespace {

constexpr const char* frameworkVersion = "1.5.3";

// The crash reporter beside the executable gets the message; it is not waited for.
void startCrashReporter(const std::string& message) {
    std::error_code error;
    const std::filesystem::path program =
        std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "bugreport";
    std::string report = " Norvane Client Suite version: ";
    report += frameworkVersion;
    report += "\r\n" + message;
    std::string crash = "/crash";
    std::string path = program.string();
    char* arguments[] = {path.data(), crash.data(), report.data(), nullptr};
    pid_t child = 0;
    if (error || ::posix_spawn(&child, path.c_str(), nullptr, nullptr, arguments, environ) != 0)
        runtime::logError("unexpectedHandler() couldn't run bugreport");
}

} // namespace

void fatalError(const std::string& message) {
    runtime::logError("fatalError() '%s'", message.c_str());
    startCrashReporter(message);
    // The log file is flushed line by line; standard output is not.
    std::fflush(nullptr);
    std::_Exit(1);
}

void unexpectedHandler() {
    runtime::logError("unexpectedHandler() terminating the application...");
    fatalError("unexpected exception");
}

} // namespace core
