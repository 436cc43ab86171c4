#pragma once

#include "runtime/log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace core_testing {

// Sends the log to standard error, where a death test looks for what the dying process said.
inline void logToStderr() {
    runtime::log_facade::instance().bind(
        [](runtime::log_level, const char* format, va_list args) {
            std::vfprintf(stderr, format, args);
            std::fputc('\n', stderr);
        },
        [](const std::string&) {}, [] {});
}

} // namespace core_testing
