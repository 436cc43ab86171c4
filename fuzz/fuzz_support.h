#pragma once

#include "runtime/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzing {

// Log lines are still formatted, so a bad argument shows up, but not printed: output would slow every run.
inline void silenceLog() {
    runtime::log_facade::instance().bind(
        [](runtime::log_level, const char* format, va_list args) {
            char line[512];
            std::vsnprintf(line, sizeof line, format, args);
        },
        [](const std::string&) {}, [] {});
}

// A private folder for the files a target has to go through, removed when the process ends. Never
// destroyed, so that it outlives the removal at exit.
inline const std::filesystem::path& scratchFolder() {
    static const auto* folder = [] {
        // In memory where possible: a settings save syncs its file to the disk.
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string name = (base / "varnolt-fuzz-XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr)
            std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratchFolder(), ignored);
        });
        return new std::filesystem::path(name);
    }();
    return *folder;
}

// Stops the run when a property that must hold for every input does not.
inline void require(bool condition) {
    if (!condition)
        __builtin_trap();
}

} // namespace fuzzing
