#pragma once

// Benchmarks log only warnings and errors (or only errors), so that their figures stand out.
#include "runtime/log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace bench {

inline void quietLog(runtime::log_level least = runtime::log_level::warning) {
    runtime::log_facade::instance().bind(
        [least](runtime::log_level level, const char* format, va_list args) {
            if (level < least)
                return;
            std::vfprintf(stderr, format, args);
            std::fputc('\n', stderr);
        },
        [](const std::string&) {}, [] {});
}

} // namespace bench
