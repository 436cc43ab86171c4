#pragma once

#include "runtime/pruntime_error.h"
#include "runtime/time_span.h"

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace runtime {

// A date that no time value can hold; the caller can skip what carries it and go on.
class time_range_error : public pruntime_error {
public:
    using pruntime_error::pruntime_error;
};

// A point in time: seconds since the epoch plus milliseconds. The zero time means "no time".
class time {
public:
    static constexpr std::string_view standardForm = "%Y-%m-%d %H:%M:%S.%t";
    static constexpr std::string_view clockForm = "%#I:%M %p";
    static constexpr std::string_view fileNameForm = "%Y-%m-%d %H.%M.%S";

    constexpr time() = default;
    constexpr time(int64_t seconds, uint32_t milliseconds) : seconds_(seconds), ms_(milliseconds % 1000) {}

    // The wall clock to the millisecond, so that times taken within one second still order correctly.
    [[nodiscard]] static time now();

    [[nodiscard]] constexpr int64_t seconds() const { return seconds_; }
    [[nodiscard]] constexpr uint32_t milliseconds() const { return ms_; }
    [[nodiscard]] constexpr bool isZero() const { return seconds_ == 0 && ms_ == 0; }

    constexpr auto operator<=>(const time&) const = default;

    [[nodiscard]] time add(time_span span) const;
    [[nodiscard]] time subtract(time_span span) const;
    [[nodiscard]] time_span difference(const time& earlier) const;

    // Calendar fields in local time.
    [[nodiscard]] int year() const;
    [[nodiscard]] int month() const;
    [[nodiscard]] int day() const;
    [[nodiscard]] int hour() const;
    [[nodiscard]] int minute() const;
    [[nodiscard]] int second() const;

    // Seconds that local time is ahead of UTC at this time.
    [[nodiscard]] int64_t utcOffset() const;

    // strftime in local time with the C locale; "%t" is the milliseconds as three digits.
    [[nodiscard]] std::string format(std::string_view pattern) const;
    [[nodiscard]] static time parse(std::string_view text, std::string_view pattern = standardForm);

    // OLE automation dates: days since 1899-12-30 in local time, the fraction being the time of day.
    // UNIX seconds whose local date lies outside the years 100 to 9999 throw time_range_error.
    [[nodiscard]] static double comDateFromUnixText(std::string_view text);
    [[nodiscard]] static time fromComDate(double date);

private:
    int64_t seconds_ = 0;
    uint32_t ms_ = 0;
};

} // namespace runtime
