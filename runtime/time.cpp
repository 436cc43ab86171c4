#include "runtime/time.h"

#include "runtime/pruntime_error.h"
#include "runtime/text_codecs.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <locale.h>

namespace runtime {

namespace {

constexpr std::chrono::sys_days comEpoch = std::chrono::year{1899} / 12 / 30;
constexpr double comDateLimit = 2958466.0; // 10000-01-01, just past the last automation date

// Texts are formatted and parsed in the C locale, so month and day names are always English.
locale_t cLocale() {
    static const locale_t locale = ::newlocale(LC_ALL_MASK, "C", locale_t{});
    return locale;
}

std::tm localFields(int64_t seconds) {
    const std::time_t value = static_cast<std::time_t>(seconds);
    std::tm fields{};
    ::localtime_r(&value, &fields);
    return fields;
}

time fromFields(std::tm fields, uint32_t milliseconds) {
    if (fields.tm_mday == 0)
        fields.tm_mday = 1;
    if (fields.tm_year == 0)
        fields.tm_year = 70;
    fields.tm_isdst = -1;
    errno = 0;
    const std::time_t seconds = std::mktime(&fields);
    // The calendar fields of the result must be representable again, or year() would overflow.
    if ((seconds == -1 && errno != 0) || fields.tm_year > INT_MAX - 1900)
        throw pruntime_error("time conversion from string: range error");
    return {seconds, milliseconds};
}

// Compares before subtracting: the text may hold any 64-bit number.
int fieldOrRangeError(long long value, int offset) {
    if (value < static_cast<long long>(INT_MIN) + offset || value > static_cast<long long>(INT_MAX) + offset)
        throw pruntime_error("time conversion from string: range error");
    return static_cast<int>(value - offset);
}

time parseStandard(const std::string& text, std::string_view pattern) {
    long long year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milliseconds = 0;
    if (std::sscanf(text.c_str(), "%lld-%lld-%lld %lld:%lld:%lld.%lld", &year, &month, &day, &hour, &minute,
                    &second, &milliseconds) < 7)
        throw pruntime_error(formatText("time conversion from string: format '%.*s' error",
                                        static_cast<int>(pattern.size()), pattern.data()));
    std::tm fields{};
    fields.tm_year = fieldOrRangeError(year, 1900);
    fields.tm_mon = fieldOrRangeError(month, 1);
    fields.tm_mday = fieldOrRangeError(day, 0);
    fields.tm_hour = fieldOrRangeError(hour, 0);
    fields.tm_min = fieldOrRangeError(minute, 0);
    fields.tm_sec = fieldOrRangeError(second, 0);
    return fromFields(fields, static_cast<uint32_t>(milliseconds % 1000 + 1000) % 1000);
}

time parseWithPattern(const std::string& text, const std::string& pattern) {
    std::tm fields{};
    if (!::strptime_l(text.c_str(), pattern.c_str(), &fields, cLocale()))
        throw pruntime_error("time conversion from string: wrong format");
    return fromFields(fields, 0);
}

} // namespace

time time::now() {
    namespace chrono = std::chrono;
    const auto sinceEpoch =
        chrono::duration_cast<chrono::milliseconds>(chrono::system_clock::now().time_since_epoch()).count();
    return {sinceEpoch / 1000, static_cast<uint32_t>(sinceEpoch % 1000)};
}

time time::add(time_span span) const {
    const uint32_t milliseconds = ms_ + span.milliseconds();
    return {seconds_ + span.totalSeconds() + milliseconds / 1000, milliseconds % 1000};
}

time time::subtract(time_span span) const {
    if (seconds_ < span.totalSeconds())
        throw pruntime_error("time span is too big");
    int64_t seconds = seconds_ - span.totalSeconds();
    uint32_t milliseconds = ms_;
    if (milliseconds < span.milliseconds()) {
        if (seconds == 0)
            throw pruntime_error("time span is too big");
        --seconds;
        milliseconds += 1000;
    }
    return {seconds, milliseconds - span.milliseconds()};
}

time_span time::difference(const time& earlier) const {
    const int64_t totalMs = (seconds_ - earlier.seconds_) * 1000 + ms_ - static_cast<int64_t>(earlier.ms_);
    const int64_t seconds = totalMs >= 0 ? totalMs / 1000 : -((-totalMs + 999) / 1000);
    return {static_cast<int32_t>(seconds), static_cast<uint32_t>(totalMs - seconds * 1000)};
}

int time::year() const {
    return localFields(seconds_).tm_year + 1900;
}
int time::month() const {
    return localFields(seconds_).tm_mon + 1;
}
int time::day() const {
    return localFields(seconds_).tm_mday;
}
int time::hour() const {
    return localFields(seconds_).tm_hour;
}
int time::minute() const {
    return localFields(seconds_).tm_min;
}
int time::second() const {
    return localFields(seconds_).tm_sec;
}

int64_t time::utcOffset() const {
    return localFields(seconds_).tm_gmtoff;
}

std::string time::format(std::string_view pattern) const {
    char milliseconds[8];
    std::snprintf(milliseconds, sizeof milliseconds, "%03u", ms_);
    // "%#" drops leading zeros on the platform the forms were written for; glibc spells it "%-".
    const std::string expanded = replaceAll(replaceAll(std::string(pattern), "%t", milliseconds), "%#", "%-");
    const std::tm fields = localFields(seconds_);
    char text[256];
    const size_t length = ::strftime_l(text, sizeof text, expanded.c_str(), &fields, cLocale());
    return std::string(text, length);
}

time time::parse(std::string_view text, std::string_view pattern) {
    if (text.empty())
        return {};
    if (pattern == standardForm)
        return parseStandard(std::string(text), pattern);
    return parseWithPattern(std::string(text), std::string(pattern));
}

double time::comDateFromUnixText(std::string_view text) {
    errno = 0;
    const std::time_t seconds = std::strtoll(std::string(text).c_str(), nullptr, 10);
    std::tm fields{};
    // Automation dates cover the years 100 to 9999; the messenger's text may name any 64-bit second.
    if (errno == ERANGE || !::localtime_r(&seconds, &fields) || fields.tm_year < 100 - 1900 ||
        fields.tm_year > 9999 - 1900)
        throw time_range_error("time conversion from UNIX time: range error");
    const std::chrono::sys_days date =
        std::chrono::year{fields.tm_year + 1900} / (fields.tm_mon + 1) / fields.tm_mday;
    const double dayFraction = (fields.tm_hour * 3600 + fields.tm_min * 60 + fields.tm_sec) / 86400.0;
    return static_cast<double>((date - comEpoch).count()) + dayFraction;
}

time time::fromComDate(double date) {
    if (!std::isfinite(date) || std::fabs(date) >= comDateLimit)
        return {};
    // The fraction is the time of day even for dates before the epoch, where the whole part is negative.
    const double wholeDays = std::trunc(date);
    int64_t dayMs = std::llround(std::fabs(date - wholeDays) * 86400000.0);
    const std::chrono::sys_days civilDay =
        comEpoch + std::chrono::days(static_cast<int64_t>(wholeDays) + dayMs / 86400000);
    dayMs %= 86400000;
    const std::chrono::year_month_day calendar{civilDay};
    char text[96];
    std::snprintf(text, sizeof text, "%d-%d-%d %d:%d:%d.%d", static_cast<int>(calendar.year()),
                  static_cast<int>(static_cast<unsigned>(calendar.month())),
                  static_cast<int>(static_cast<unsigned>(calendar.day())), static_cast<int>(dayMs / 3600000),
                  static_cast<int>(dayMs / 60000 % 60), static_cast<int>(dayMs / 1000 % 60),
                  static_cast<int>(dayMs % 1000));
    try {
        return parse(text);
    } catch (const pruntime_error&) {
        return {};
    }
}

} // namespace runtime
