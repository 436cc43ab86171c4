#include "runtime/fsm_timer.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

using runtime::fsm_timer;

std::vector<std::int32_t> ones(int count) {
    return std::vector<std::int32_t>(static_cast<size_t>(count), 1);
}

TEST(FsmTimerTest, AdvanceCountsTicksTowardsThePeriod) {
    struct Row {
        const char* name;
        std::int32_t period;
        std::vector<std::int32_t> steps;
        int fires;
        std::int32_t elapsed;
        bool fired;
    };
    const Row rows[] = {
        {"ticks below the period", 60, ones(59), 0, 59, false},
        {"the period-th tick fires", 60, ones(60), 1, 0, true},
        {"the next tick clears the fired flag", 60, ones(61), 1, 1, false},
        {"every period fires again", 60, ones(120), 2, 0, true},
        {"one large step fires once and drops the excess", 60, {150, 59}, 1, 59, false},
        {"period one fires on every tick", 1, ones(3), 3, 0, true},
        {"a huge step does not overflow", 60, {59, std::numeric_limits<std::int32_t>::max()}, 1, 0, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fsm_timer timer(7, row.period);
        int fires = 0;
        for (const std::int32_t step : row.steps)
            fires += timer.advance(step) ? 1 : 0;

        EXPECT_EQ(fires, row.fires);
        EXPECT_EQ(timer.fireCount(), row.fires);
        EXPECT_EQ(timer.elapsed(), row.elapsed);
        EXPECT_EQ(timer.fired(), row.fired);
    }
}

TEST(FsmTimerTest, StoppedTimerNeverFires) {
    fsm_timer timer(7, 1);
    timer.stop();

    for (int tick = 0; tick < 3; ++tick)
        EXPECT_FALSE(timer.advance(1));
    EXPECT_EQ(timer.fireCount(), 0);
}

} // namespace
