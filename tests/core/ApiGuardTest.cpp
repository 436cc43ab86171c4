#include "core/ApiGuard.h"

#include "tests/core/LogCapture.h"

#include <gmock/gmock.h>

namespace core {
namespace {

constexpr const char* limitLine = "[E] ApiGuard::disconnect() attempt limit exceeded\n";

class ApiGuardTest : public testing::Test {
protected:
    // Moves the guard's clock to the given offset from its construction.
    bool disconnectAt(int32_t seconds, uint32_t milliseconds = 0) {
        now = start.add(runtime::time_span(seconds, milliseconds));
        return guard.disconnect();
    }

    const runtime::time start{1'700'000'000, 250};
    runtime::time now = start;
    ApiGuard guard{[this] { return now; }};
    core_testing::LogCapture log;
};

TEST_F(ApiGuardTest, TheThirdAttemptWithinTwentySecondsIsRefusedOnce) {
    EXPECT_TRUE(disconnectAt(1));
    EXPECT_TRUE(disconnectAt(5));
    EXPECT_EQ(log.text(), "");
    EXPECT_FALSE(disconnectAt(10));
    EXPECT_EQ(log.text(), limitLine);
    EXPECT_TRUE(disconnectAt(19));
    EXPECT_TRUE(disconnectAt(20)); // exactly 20 seconds still belongs to the window
    EXPECT_EQ(log.text(), limitLine);
}

TEST_F(ApiGuardTest, AnAttemptAfterTheWindowOpensANewOne) {
    EXPECT_TRUE(disconnectAt(1));
    EXPECT_TRUE(disconnectAt(2));
    EXPECT_FALSE(disconnectAt(3));
    EXPECT_TRUE(disconnectAt(20, 1)); // opens the window at 20.001 with no attempts counted
    EXPECT_TRUE(disconnectAt(21));
    EXPECT_TRUE(disconnectAt(40));
    EXPECT_FALSE(disconnectAt(40, 1));
    EXPECT_EQ(log.text(), std::string(limitLine) + limitLine);
}

TEST_F(ApiGuardTest, QuietPeriodsNeverReachTheLimit) {
    for (int32_t attempt = 1; attempt <= 5; ++attempt)
        EXPECT_TRUE(disconnectAt(attempt * 21)) << attempt;
    EXPECT_EQ(log.text(), "");
}

} // namespace
} // namespace core
