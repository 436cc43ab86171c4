#pragma once

#include <filesystem>

namespace app {

// The process's log file. A running tray application keeps an advisory lock on its log for its whole life;
// a later process (a second start, "-show") that cannot take that lock writes to the name with "~" appended
// and leaves the held log alone. Otherwise the previous log moves to the ".old" name first.
class LogFile {
public:
    LogFile() = default;
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Rotates, opens the log tracer on the chosen name and takes its lock; returns the chosen name.
    std::filesystem::path open(const std::filesystem::path& log);

private:
    int lock_ = -1;
};

} // namespace app
