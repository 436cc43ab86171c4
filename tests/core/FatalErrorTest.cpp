#include "core/FatalError.h"

#include "tests/core/StderrLog.h"

#include <gtest/gtest.h>

namespace core {
namespace {

TEST(FatalErrorDeathTest, LogsTheMessageAndExitsWithCodeOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            core_testing::logToStderr();
            fatalError("the state machine broke");
        },
        testing::ExitedWithCode(1), "fatalError\\(\\) 'the state machine broke'");
}

TEST(FatalErrorDeathTest, UnexpectedHandlerSaysWhyAndEndsThroughFatalError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            core_testing::logToStderr();
            unexpectedHandler();
        },
        testing::ExitedWithCode(1),
        "unexpectedHandler\\(\\) terminating the application\\.\\.\\..*fatalError\\(\\) 'unexpected "
        "exception'");
}

} // namespace
} // namespace core
