#pragma once

#include <QObject>

#include <filesystem>
#include <functional>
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
    // Starts xdg-email without waiting for it, since it may keep the mail program in the foreground.
    // Throws pruntime_error when it cannot start; failed hears "xdg-email error <status>" on owner's thread
    // when it ends with a failure.
    void send(QObject& owner, std::function<void(const std::string& error)> failed) const;

private:
    std::filesystem::path logFile_;
};

} // namespace ui
