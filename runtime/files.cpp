#include "runtime/files.h"

#include <cerrno>
#include <fnmatch.h>
#include <sys/stat.h>
#include <system_error>

namespace runtime {

bool createDirectories(const std::filesystem::path& path) noexcept {
    std::error_code error;
    if (path.empty() || std::filesystem::is_directory(path, error))
        return !path.empty();
    // Folders we create hold private data (settings, recordings): only their owner may enter them.
    const std::filesystem::path parent = path.parent_path();
    if (parent != path && !parent.empty() && !createDirectories(parent))
        return false;
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    return std::filesystem::is_directory(path, error);
}

std::vector<std::string> listFiles(const std::filesystem::path& folder, std::string_view wildcardPattern) {
    const std::string pattern(wildcardPattern);
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code ignored; // an entry whose type cannot be read is listed
        const std::string name = entry->path().filename().string();
        if (!entry->is_directory(ignored) && ::fnmatch(pattern.c_str(), name.c_str(), 0) == 0)
            names.push_back(name);
    }
    return names;
}

} // namespace runtime
