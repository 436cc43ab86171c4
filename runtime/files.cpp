#include "runtime/files.h"

#include <fnmatch.h>
#include <system_error>

namespace runtime {

bool createDirectories(const std::filesystem::path& path) noexcept {
    std::error_code error;
    std::filesystem::create_directories(path, error);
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
