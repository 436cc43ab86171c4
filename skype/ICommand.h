#pragma once

#include <string>

namespace skype {

// One line from a Skype client as the notification sink receives it: the line and, when it answered a
// request of ours, that request's command line (empty for a notification). Both are UTF-8 as on the
// wire; the wide forms are decoded from them.
class ICommand {
public:
    ICommand(std::string line, std::string commandLine)
        : line_(std::move(line)), commandLine_(std::move(commandLine)) {}

    [[nodiscard]] const std::string& line() const { return line_; }
    [[nodiscard]] const std::string& commandLine() const { return commandLine_; }
    [[nodiscard]] std::wstring wideLine() const;
    [[nodiscard]] std::wstring wideCommandLine() const;

private:
    std::string line_;
    std::string commandLine_;
};

} // namespace skype
