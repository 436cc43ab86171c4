#pragma once

#include <string>

namespace app {

// What the process was started to do. The switches are compared whole and case-sensitively, so "-SHOW" or
// "-show " start the tray application like anything else.
struct Job {
    enum class Kind { launch, show, navigate, uninstall, help, version };
    Kind kind = Kind::launch;
    std::string argument; // the address path of navigate
};

// The command line is the program's arguments joined by single blanks.
[[nodiscard]] Job parseCommandLine(const std::string& commandLine);

[[nodiscard]] std::string commandLineOf(int argc, char** argv);

} // namespace app
