#pragma once

namespace app {

// Opens the log, writes the start-up lines and runs the job the command line names; returns the exit code.
[[nodiscard]] int Run(int& argc, char** argv);

} // namespace app
