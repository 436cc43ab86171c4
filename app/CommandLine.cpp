#include "app/CommandLine.h"

#include <string_view>

namespace app {
namespace {

constexpr std::string_view navigateSwitch = "-navigate";

} // namespace

Job parseCommandLine(const std::string& commandLine) {
    if (commandLine == "-uninstall")
        return {Job::Kind::uninstall, {}};
    if (commandLine == "-show")
        return {Job::Kind::show, {}};
    if (commandLine == "--help")
        return {Job::Kind::help, {}};
    if (commandLine == "--version")
        return {Job::Kind::version, {}};
    if (commandLine.starts_with(navigateSwitch)) {
        // One separating character follows the switch.
        const size_t pathStart = navigateSwitch.size() + 1;
        return {Job::Kind::navigate, commandLine.size() > pathStart ? commandLine.substr(pathStart) : ""};
    }
    return {Job::Kind::launch, {}};
}

std::string commandLineOf(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    return commandLine;
}

} // namespace app
