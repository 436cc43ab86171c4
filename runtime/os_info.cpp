#include "runtime/os_info.h"

#include "runtime/child_output.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/utsname.h>
#include <vector>

namespace runtime {
namespace {

// xdg-settings asks the session bus which desktop runs; a bus that never answers must not hold the caller.
constexpr std::chrono::milliseconds browserQueryLimit{3000};

std::string defaultBrowserEntryName() {
    std::string name =
        firstLineOf({"xdg-settings", "get", "default-web-browser"}, browserQueryLimit).value_or("");
    while (!name.empty() && name.back() == '\r')
        name.pop_back();
    // A file name only: anything else cannot name an entry in the applications folders.
    if (name.find('/') != std::string::npos || !name.ends_with(".desktop"))
        return {};
    return name;
}

std::vector<std::filesystem::path> applicationFolders() {
    std::vector<std::filesystem::path> folders;
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && *dataHome == '/')
        folders.emplace_back(dataHome);
    else if (const char* home = std::getenv("HOME"); home && *home == '/')
        folders.push_back(std::filesystem::path(home) / ".local/share");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::istringstream dirs(dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (dir.starts_with('/'))
            folders.emplace_back(dir);
    for (auto& folder : folders)
        folder /= "applications";
    return folders;
}

// The key's unlocalised value in the [Desktop Entry] group.
std::optional<std::string> desktopEntryValue(const std::filesystem::path& file, const std::string& key) {
    std::ifstream entry(file);
    if (!entry)
        return std::nullopt;
    bool inMainGroup = false;
    for (std::string line; std::getline(entry, line);) {
        if (line.starts_with('['))
            inMainGroup = line == "[Desktop Entry]";
        else if (inMainGroup && line.starts_with(key + "="))
            return line.substr(key.size() + 1);
    }
    return std::string();
}

std::string defaultBrowserValue(const std::string& key) {
    const std::string name = defaultBrowserEntryName();
    if (name.empty())
        return {};
    for (const auto& folder : applicationFolders())
        if (auto value = desktopEntryValue(folder / name, key))
            return *value;
    return {};
}

} // namespace

std::string osVersionText() {
    utsname system{};
    if (::uname(&system) != 0)
        return {};
    return std::string(system.release) + " " + system.version;
}

std::string defaultBrowserApplication() {
    return defaultBrowserValue("Name");
}

std::string defaultBrowserCommand() {
    return defaultBrowserValue("Exec");
}

} // namespace runtime
