#pragma once

#include "runtime/inifile.h"

#include <filesystem>
#include <optional>
#include <string>

namespace testing_support {

// What an independent reader finds in a settings file; nothing when the file or the key is missing.
[[nodiscard]] inline std::optional<std::string>
iniValueOnDisk(const std::filesystem::path& path, const std::string& section, const std::string& key) {
    runtime::inifile ini;
    if (!ini.load(path))
        return std::nullopt;
    const auto found = ini.sections().find(section);
    if (found == ini.sections().end() || !found->second.hasKey(key))
        return std::nullopt;
    return found->second.entries().at(key).value;
}

} // namespace testing_support
