#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

// Creates the directory and its missing parents, each private to the user (0700); existing folders keep
// their mode. True when the directory exists afterwards.
[[nodiscard]] bool createDirectories(const std::filesystem::path& path) noexcept;

// Names of the files (not directories) in the folder that match the shell wildcard pattern, in the
// order the system returns them; empty when the folder cannot be read.
[[nodiscard]] std::vector<std::string> listFiles(const std::filesystem::path& folder,
                                                 std::string_view wildcardPattern);

} // namespace runtime
