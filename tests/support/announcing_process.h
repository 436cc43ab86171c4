#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support {

// A daemon that prints its address (a bus address, a display number) on a descriptor of its own once it
// is ready. The announcing descriptor is 3 in the daemon; its standard error goes to the log file.
struct announced_process {
    pid_t pid = -1;
    std::string line; // the first line it announced
};

inline constexpr int announcingDescriptor = 3;

// Starts the program (searched on PATH) and waits for its first announced line; throws with the log's
// text when it ends or stays silent.
[[nodiscard]] announced_process spawnAnnouncing(const std::vector<std::string>& arguments,
                                                const std::filesystem::path& log,
                                                std::chrono::seconds timeout = std::chrono::seconds(10));

// Kills and reaps it; nothing when the pid is not positive.
void killAndReap(pid_t& pid);

} // namespace testing_support
