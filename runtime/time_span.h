#pragma once

#include <cstdint>

namespace runtime {

// A duration: whole seconds plus milliseconds (0 to 999).
class time_span {
public:
    constexpr time_span() = default;
    constexpr time_span(int32_t seconds, uint32_t milliseconds)
        : seconds_(seconds), ms_(milliseconds % 1000) {}

    [[nodiscard]] constexpr int32_t totalSeconds() const { return seconds_; }
    [[nodiscard]] constexpr uint32_t milliseconds() const { return ms_; }

    [[nodiscard]] constexpr int32_t days() const { return seconds_ / 86400; }
    [[nodiscard]] constexpr int32_t hours() const { return seconds_ / 3600 % 24; }
    [[nodiscard]] constexpr int32_t minutes() const { return seconds_ / 60 % 60; }
    [[nodiscard]] constexpr int32_t seconds() const { return seconds_ % 60; }

    constexpr bool operator==(const time_span&) const = default;

private:
    int32_t seconds_ = 0;
    uint32_t ms_ = 0;
};

} // namespace runtime
