#include "web/BrowserLaunch.h"

#include "runtime/log.h"
#include "web/StartProcess.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace web {
namespace {

struct browser_switch {
    const char* executable;
    const char* arguments;
};

// Each forces a top-level window of its own, so that the page title is the window title.
constexpr browser_switch browserSwitches[] = {
    {"chrome.exe", "--new-window"},
    {"iexplore.exe", "-new"},
    {"firefox.exe", "-new-window"},
};

std::string lowerCase(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// posix_spawn wants a path; empty when the program is on no folder of PATH.
std::string programOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (const auto candidate = std::filesystem::path(folder) / name;
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    return {};
}

} // namespace

BrowserLaunch BrowserLaunch::choose(const std::string& defaultBrowserCommand) {
    const std::string command = lowerCase(defaultBrowserCommand);
    if (!command.starts_with('"'))
        return {};
    const std::string executable = command.substr(1, command.find('"', 1) - 1);
    for (const auto& known : browserSwitches)
        if (executable.find(known.executable) != std::string::npos)
            return {executable, known.arguments};
    return {};
}

bool BrowserLaunch::open(const std::string& address) const {
    if (executable.empty()) {
        const std::string opener = programOnPath("xdg-open");
        if (opener.empty()) {
            runtime::logError("BrowserLaunch::open() xdg-open not found");
            return false;
        }
        return StartProcessIntegrityLevelLow({opener, address});
    }
    return StartProcessIntegrityLevelLow({executable, arguments, address});
}

} // namespace web
