#include "runtime/pruntime_error.h"
#include "runtime/time.h"

#include <gmock/gmock.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace runtime {
namespace {

// Pins the local time zone, so calendar results do not depend on the machine.
class TimeTest : public testing::Test {
protected:
    void SetUp() override { useZone("CET-1CEST,M3.5.0,M10.5.0/3"); }
    void TearDown() override {
        ::unsetenv("TZ");
        ::tzset();
    }
    static void useZone(const char* zone) {
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    static time at(const char* text) { return time::parse(text); }
};

TEST_F(TimeTest, StandardFormRoundTrips) {
    const time value = at("2013-05-04 07:08:09.005");
    EXPECT_EQ(value.format(time::standardForm), "2013-05-04 07:08:09.005");
    EXPECT_EQ(value.milliseconds(), 5u);
    EXPECT_EQ(time::parse(value.format(time::standardForm)), value);
    EXPECT_EQ(value.year(), 2013);
    EXPECT_EQ(value.month(), 5);
    EXPECT_EQ(value.day(), 4);
    EXPECT_EQ(value.hour(), 7);
    EXPECT_EQ(value.minute(), 8);
    EXPECT_EQ(value.second(), 9);
    // 2013-05-04 05:08:09 UTC, two hours behind summer time in Central Europe.
    EXPECT_EQ(value.seconds(), 1367644089);
}

TEST_F(TimeTest, FormatsNamedForms) {
    const time afternoon = at("2013-12-04 15:07:00.042");
    EXPECT_EQ(afternoon.format(time::clockForm), "3:07 PM");
    EXPECT_EQ(afternoon.format(time::fileNameForm), "2013-12-04 15.07.00");
    EXPECT_EQ(afternoon.format("%t-%t"), "042-042");
    EXPECT_EQ(afternoon.format("%b %d %H:%M:%S:%t"), "Dec 04 15:07:00:042");
}

TEST_F(TimeTest, ParseRejectsMalformedTexts) {
    const struct {
        const char* text;
        std::string_view pattern;
        const char* error;
    } rows[] = {
        {"2013-05-04 07:08", time::standardForm,
         "time conversion from string: format '%Y-%m-%d %H:%M:%S.%t' error"},
        {"garbage", time::standardForm, "time conversion from string: format '%Y-%m-%d %H:%M:%S.%t' error"},
        {"2013-05-04 07.08", time::fileNameForm, "time conversion from string: wrong format"},
        {"Foo 3 2013", "%b %d %Y", "time conversion from string: wrong format"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        try {
            (void)time::parse(row.text, row.pattern);
            ADD_FAILURE() << "no error";
        } catch (const pruntime_error& error) {
            EXPECT_STREQ(error.what(), row.error);
        }
    }
}

TEST_F(TimeTest, ParseRejectsFieldsOutOfRange) {
    const struct {
        const char* name;
        const char* text;
    } rows[] = {
        {"year below the calendar", "-2147483000-01-01 00:00:00.000"},
        {"month beyond 32 bits", "2013-99999999999-01 00:00:00.000"},
        {"year beyond 32 bits", "99999999999999-01-01 00:00:00.000"},
        {"smallest 64-bit year", "-9223372036854775808-1-1 0:0:0.0"},
        {"largest 64-bit year", "9223372036854775807-1-1 0:0:0.0"},
        {"smallest 64-bit month", "2013--9223372036854775808-1 0:0:0.0"},
        {"year whose number year() cannot give", "2147485547-12-31 23:59:59.0"},
        {"month carrying past that year", "2147485547-13-01 00:00:00.0"},
    };
    for (const char* zone : {"CET-1CEST,M3.5.0,M10.5.0/3", "UTC0"}) {
        useZone(zone);
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(zone) + ": " + row.name);
            EXPECT_THAT([&] { (void)time::parse(row.text); },
                        testing::ThrowsMessage<pruntime_error>("time conversion from string: range error"));
        }
    }
}

TEST_F(TimeTest, ParseWithOtherPatterns) {
    const struct {
        const char* text;
        const char* pattern;
        const char* expected; // standard form
    } rows[] = {
        {"2013-05-04 07.08.09", "%Y-%m-%d %H.%M.%S", "2013-05-04 07:08:09.000"},
        {"Sat May  4 07:08:09 2013", "%c", "2013-05-04 07:08:09.000"},
        {"05/04/13", "%x", "2013-05-04 00:00:00.000"},
        {"05/04/69", "%D", "1969-05-04 00:00:00.000"},
        {"December 24 2012 11:30:00 PM", "%B %d %Y %r", "2012-12-24 23:30:00.000"},
        {"07:08", "%R", "1970-01-01 07:08:00.000"}, // no year and no day: 1970, day 1
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(time::parse(row.text, row.pattern).format(time::standardForm), row.expected);
    }
}

TEST_F(TimeTest, EmptyTextIsTheZeroTime) {
    EXPECT_TRUE(time::parse("").isZero());
    EXPECT_TRUE(time::parse("", time::fileNameForm).isZero());
    EXPECT_TRUE(time().isZero());
    EXPECT_FALSE(time(0, 1).isZero());
}

TEST_F(TimeTest, ArithmeticCarriesAndBorrows) {
    EXPECT_EQ(time(100, 500).add(time_span(0, 600)), time(101, 100));
    EXPECT_EQ(time(100, 500).subtract(time_span(10, 600)), time(89, 900));
    EXPECT_EQ(time(100, 0).subtract(time_span(100, 0)), time(0, 0));
    EXPECT_EQ(time(1000, 1500), time(1000, 500)); // milliseconds are reduced, not carried
}

TEST_F(TimeTest, SubtractingTooMuchFails) {
    const struct {
        time from;
        time_span span;
    } rows[] = {{time(5, 0), time_span(10, 0)}, {time(0, 100), time_span(0, 200)}};
    for (const auto& row : rows)
        EXPECT_THROW(
            {
                try {
                    (void)row.from.subtract(row.span);
                } catch (const pruntime_error& error) {
                    EXPECT_STREQ(error.what(), "time span is too big");
                    throw;
                }
            },
            pruntime_error);
}

TEST_F(TimeTest, DifferenceAndOrdering) {
    EXPECT_EQ(time(10, 200).difference(time(8, 700)), time_span(1, 500));
    EXPECT_EQ(time(8, 700).difference(time(10, 200)), time_span(-2, 500)); // -1.5 s
    EXPECT_LT(time(1, 999), time(2, 0));
    EXPECT_LT(time(2, 0), time(2, 1));
}

TEST_F(TimeTest, SpanComponents) {
    const struct {
        int32_t seconds;
        int32_t days, hours, minutes, secs;
    } rows[] = {{3600, 0, 1, 0, 0}, {90000, 1, 1, 0, 0}, {93784, 1, 2, 3, 4}, {59, 0, 0, 0, 59}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.seconds);
        const time_span span(row.seconds, 7);
        EXPECT_EQ(span.days(), row.days);
        EXPECT_EQ(span.hours(), row.hours);
        EXPECT_EQ(span.minutes(), row.minutes);
        EXPECT_EQ(span.seconds(), row.secs);
        EXPECT_EQ(span.milliseconds(), 7u);
    }
}

TEST_F(TimeTest, UtcOffsetFollowsDaylightSaving) {
    EXPECT_EQ(at("2013-01-15 12:00:00.000").utcOffset(), 3600);
    EXPECT_EQ(at("2013-07-15 12:00:00.000").utcOffset(), 7200);
    useZone("EST5");
    EXPECT_EQ(at("2013-07-15 12:00:00.000").utcOffset(), -5 * 3600);
}

TEST_F(TimeTest, NowFollowsTheWallClockToTheMillisecond) {
    const auto before = std::chrono::system_clock::now();
    const time taken = time::now();
    const auto after = std::chrono::system_clock::now();
    const auto asClock = std::chrono::system_clock::time_point(
        std::chrono::seconds(taken.seconds()) + std::chrono::milliseconds(taken.milliseconds()));
    EXPECT_LE(std::chrono::time_point_cast<std::chrono::milliseconds>(before), asClock);
    EXPECT_LE(asClock, after);
}

TEST_F(TimeTest, ComDates) {
    // 2013-05-04 05:08:09 UTC is 07:08:09 local: 41398 days after 1899-12-30 plus the local time of day.
    const double date = time::comDateFromUnixText("1367644089");
    EXPECT_NEAR(date, 41398 + (7 * 3600 + 8 * 60 + 9) / 86400.0, 1e-9);
    EXPECT_EQ(time::fromComDate(date).format(time::standardForm), "2013-05-04 07:08:09.000");
    EXPECT_EQ(time::fromComDate(41398.5).format(time::standardForm), "2013-05-04 12:00:00.000");
    EXPECT_EQ(time::fromComDate(25569.0 + 0.25).format(time::standardForm), "1970-01-01 06:00:00.000");
}

TEST_F(TimeTest, UnixSecondsBecomeComDatesUpToTheirOuterDays) {
    const struct {
        const char* name;
        const char* seconds;
        const char* local;
    } rows[] = {
        {"no number reads as the epoch", "", "1970-01-01 01:00:00.000"},
        {"the last day", "253402214400", "9999-12-31 01:00:00.000"},
        {"the first day", "-59011462800", "100-01-01 00:00:00.000"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(time::fromComDate(time::comDateFromUnixText(row.seconds)).format(time::standardForm),
                  row.local);
    }
}

TEST_F(TimeTest, UnixSecondsBeyondComDatesAreRangeErrors) {
    const struct {
        const char* name;
        const char* seconds;
    } rows[] = {
        {"the year 10000", "253402300800"},
        {"the year 99", "-59011462801"},
        {"the last second of a 32-bit year", "67768036191676799"},
        {"a 32-bit year past its first second", "-67768040609740800"},
        {"beyond 64 bits", "99999999999999999999"},
        {"below 64 bits", "-99999999999999999999"},
    };
    for (const char* zone : {"CET-1CEST,M3.5.0,M10.5.0/3", "UTC0"}) {
        useZone(zone);
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(zone) + ": " + row.name);
            EXPECT_THAT(
                [&] { (void)time::comDateFromUnixText(row.seconds); },
                testing::ThrowsMessage<pruntime_error>("time conversion from UNIX time: range error"));
        }
    }
}

TEST_F(TimeTest, UnusableComDatesGiveTheZeroTime) {
    for (const double date : {std::nan(""), 1e300, -1e12, 2958466.0, -2958466.0})
        EXPECT_TRUE(time::fromComDate(date).isZero()) << date;
}

} // namespace
} // namespace runtime
