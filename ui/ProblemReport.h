#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ui {

// A problem report as a draft in the user's mail program, through xdg-email, with the log and the previous
// log attached.
class ProblemReport {
public:
    static constexpr const char* program = "xdg-email";

    explicit ProblemReport(std::filesystem::path logFile);

    // The arguments after the program's name; the previous log only when it exists.
    [[nodiscard]] std::vector<std::string> arguments() const;
    // Runs xdg-email and waits for it; throws pruntime_error when it cannot run or reports a failure.
    void send() const;

private:
    std::filesystem::path logFile_;
};

} // namespace ui
