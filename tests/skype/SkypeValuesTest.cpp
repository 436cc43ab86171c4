#include "skype/SkypeValues.h"

#include "runtime/pruntime_error.h"
#include "runtime/time.h"

#include <gtest/gtest.h>

#include <string>

namespace skype {
namespace {

TEST(SkypeValuesTest, Booleans) {
    EXPECT_EQ(booleanFromText("TRUE"), -1);
    for (const std::string text : {"FALSE", "", "true", "TRUE ", "1"})
        EXPECT_EQ(booleanFromText(text), 0) << text;
}

TEST(SkypeValuesTest, Integers) {
    struct Row {
        std::string text;
        int32_t value;
    };
    const Row rows[] = {
        {"42", 42}, {" 7", 7},     {"-3", -3},         {"43 STATUS SENDING", 43},  {"", 0},
        {"abc", 0}, {"12abc", 12}, {"99999999999", 0}, {"2147483647", 2147483647},
    };
    for (const auto& row : rows)
        EXPECT_EQ(integerFromText(row.text), row.value) << row.text;
}

TEST(SkypeValuesTest, TimestampsBecomeLocalAutomationDates) {
    struct Row {
        std::string text;
        int64_t seconds;
    };
    // An automation date counts local days; read back as local time it names the same instant.
    const Row rows[] = {{"0", 0}, {"1700000000", 1700000000}, {"1600000001", 1600000001}};
    for (const auto& row : rows)
        EXPECT_EQ(runtime::time::fromComDate(dateFromText(row.text)), runtime::time(row.seconds, 0))
            << row.text;
    // 25569 days lie between 30 December 1899 and 1 January 1970.
    EXPECT_DOUBLE_EQ(dateFromText("0"),
                     25569.0 + static_cast<double>(runtime::time(0, 0).utcOffset()) / 86400.0);
}

TEST(SkypeValuesTest, TimestampsBeyondAutomationDatesAreErrors) {
    const struct {
        const char* name;
        const char* text;
    } rows[] = {
        {"the last second of a 32-bit year", "67768036191676799"},
        {"a day into the year 10000", "253402387200"},
        {"the year 1", "-62135596800"},
        {"beyond 64 bits", "99999999999999999999"},
    };
    for (const auto& row : rows)
        EXPECT_THROW((void)dateFromText(row.text), runtime::pruntime_error) << row.name;
}

} // namespace
} // namespace skype
