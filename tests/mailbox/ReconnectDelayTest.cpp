#include "mailbox/ReconnectDelay.h"

#include <gtest/gtest.h>

namespace mailbox {
namespace {

TEST(ReconnectDelayTest, GrowsByTenSecondsUpToAMinuteAndStartsAgainAfterAReset) {
    ReconnectDelay delay;
    std::vector<int32_t> seen{delay.milliseconds()};
    for (int failure = 0; failure < 7; ++failure) {
        delay.lengthen();
        seen.push_back(delay.milliseconds());
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{10000, 20000, 30000, 40000, 50000, 60000, 60000, 60000}));

    delay.reset();
    EXPECT_EQ(delay.milliseconds(), 10000);
}

} // namespace
} // namespace mailbox
