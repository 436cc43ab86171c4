#include "runtime/folders.h"

#include "runtime/pruntime_error.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace runtime {

namespace {

// Relative paths in these variables are invalid and ignored, as the XDG base directory rules say.
std::optional<std::filesystem::path> absolutePathFrom(const char* variable) {
    const char* value = std::getenv(variable);
    if (!value || *value != '/')
        return std::nullopt;
    return std::filesystem::path(value);
}

std::optional<std::filesystem::path> configHome() {
    if (auto config = absolutePathFrom("XDG_CONFIG_HOME"))
        return config;
    if (auto home = absolutePathFrom("HOME"))
        return *home / ".config";
    return std::nullopt;
}

// A value of user-dirs.dirs: "$HOME/relative" or "/absolute", always in double quotes.
std::optional<std::filesystem::path> userDirValue(std::string_view quoted) {
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"')
        return std::nullopt;
    const std::string_view value = quoted.substr(1, quoted.size() - 2);
    constexpr std::string_view homePrefix = "$HOME";
    if (value.starts_with(homePrefix)) {
        const auto home = absolutePathFrom("HOME");
        if (!home)
            return std::nullopt;
        return std::filesystem::path(home->string() + std::string(value.substr(homePrefix.size())));
    }
    if (value.starts_with('/'))
        return std::filesystem::path(value);
    return std::nullopt;
}

std::optional<std::filesystem::path> documentsFromUserDirs() {
    const auto config = configHome();
    if (!config)
        return std::nullopt;
    std::ifstream dirs(*config / "user-dirs.dirs");
    constexpr std::string_view key = "XDG_DOCUMENTS_DIR=";
    for (std::string line; std::getline(dirs, line);) {
        if (std::string_view(line).starts_with(key))
            return userDirValue(std::string_view(line).substr(key.size()));
    }
    return std::nullopt;
}

[[noreturn]] void refuseTempFolder(const std::filesystem::path& folder, const char* reason) {
    throw pruntime_error(formatText("GetTempPath() failed: %s (%s)", folder.c_str(), reason));
}

// The folder itself, never what a link in its place points to, must be ours and closed to others.
void checkPrivate(const std::filesystem::path& folder) {
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0)
        refuseTempFolder(folder, std::strerror(errno));
    if (!S_ISDIR(status.st_mode))
        refuseTempFolder(folder, "not a directory");
    if (status.st_uid != ::geteuid())
        refuseTempFolder(folder, "owned by another user");
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        refuseTempFolder(folder, "open to other users");
}

} // namespace

std::filesystem::path appDataFolder() {
    const auto config = configHome();
    if (!config)
        throw pruntime_error("cannot retrieve APP_DATA folder");
    return *config / "Varnolt";
}

std::filesystem::path documentsFolder() {
    if (auto documents = absolutePathFrom("XDG_DOCUMENTS_DIR"))
        return *documents;
    if (auto documents = documentsFromUserDirs())
        return *documents;
    if (auto home = absolutePathFrom("HOME"))
        return *home / "Documents";
    throw pruntime_error("cannot retrieve My Documents folder");
}

std::filesystem::path tempFolder() {
    const std::filesystem::path parent = absolutePathFrom("TMPDIR").value_or("/tmp");
    const std::filesystem::path folder = parent / ("varnolt-" + std::to_string(::geteuid()));
    // mkdir does not follow a link planted in its place; checkPrivate then refuses it.
    if (::mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST)
        refuseTempFolder(folder, std::strerror(errno));
    checkPrivate(folder);
    return folder;
}

} // namespace runtime
