#include "runtime/os_info.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <sys/utsname.h>
#include <vector>

namespace runtime {
namespace {

std::string defaultBrowserEntryName() {
    const std::unique_ptr<FILE, int (*)(FILE*)> query(
        ::popen("xdg-settings get default-web-browser 2>/dev/null", "r"), &::pclose);
    if (!query)
        return {};
    char line[256] = {};
    if (!std::fgets(line, sizeof line, query.get()))
        return {};
    std::string name(line);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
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
