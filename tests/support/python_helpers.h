#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

// Debian's interpreter, which sees the python3-* packages; the python3 first on PATH may not.
inline constexpr const char* debianPython = "/usr/bin/python3";

// A Python helper kept beside the fixtures in tests/support.
[[nodiscard]] inline std::filesystem::path supportScript(const std::string& name) {
    return std::filesystem::path(VARNOLT_SUPPORT_DIR) / name;
}

} // namespace testing_support
