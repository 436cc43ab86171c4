#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace testing_support {

// What an independent reader finds in a settings file; nothing when the file or the key is missing.
// It reads the format on its own: a line's outer blanks do not count, "[name]" opens a section, a key
// runs to the first "=", the last of repeated keys wins, and a value in double quotes is the text
// inside them.
[[nodiscard]] inline std::optional<std::string>
iniValueOnDisk(const std::filesystem::path& path, const std::string& section, const std::string& key) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    std::ifstream input(path, std::ios::binary);
    std::optional<std::string> found;
    std::string current;
    for (std::string raw; std::getline(input, raw);) {
        const std::string_view blanks = " \t\r";
        std::string_view line = raw;
        line.remove_prefix(std::min(line.find_first_not_of(blanks), line.size()));
        line.remove_suffix(line.size() - std::min(line.find_last_not_of(blanks) + 1, line.size()));
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            current = line.substr(1, line.size() - 2);
            continue;
        }
        const size_t equals = line.find('=');
        if (current != section || equals == std::string_view::npos || line.substr(0, equals) != key)
            continue;
        std::string_view value = line.substr(equals + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        found = std::string(value);
    }
    return found;
}

} // namespace testing_support
