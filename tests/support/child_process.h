#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support {

// A program running beside the test (searched on PATH, no shell, output to the test's own), killed and
// reaped when it goes.
class child_process {
public:
    // Without an output file the program writes to the test's own output.
    explicit child_process(const std::vector<std::string>& arguments, const std::filesystem::path& output = {});
    ~child_process();
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;

    // Sends the signal and waits until the program has ended.
    void kill(int signal);
    // Sends the signal and returns at once.
    void signal(int signal);
    // The exit code once the program has ended by itself within the time; nothing while it still runs.
    // A program ended by a signal reports 128 plus the signal's number, as a shell would.
    [[nodiscard]] std::optional<int> waitForExit(std::chrono::milliseconds timeout);
    [[nodiscard]] pid_t pid() const { return pid_; }

private:
    pid_t pid_ = 0;
};

} // namespace testing_support
