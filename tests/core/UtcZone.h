#pragma once

#include <cstdlib>
#include <ctime>

namespace core_testing {

// Texts of times are in local time; the tests fix the zone so that the expected texts hold anywhere.
inline void useUtc() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
}

// 2024-03-05 13:02:00 UTC.
inline constexpr int64_t sampleSeconds = 1709643720;

} // namespace core_testing
