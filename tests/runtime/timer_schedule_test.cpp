#include "runtime/timer_schedule.h"

#include <gmock/gmock.h>

#include <map>
#include <string>
#include <vector>

namespace runtime {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The ticks at which each timer fired while the pool ran every tick from one tick to another.
std::map<int32_t, std::vector<int64_t>> firings(timer_schedule& schedule, int64_t from, int64_t to) {
    std::map<int32_t, std::vector<int64_t>> fired;
    for (int64_t tick = from; tick <= to; ++tick)
        for (const int32_t timerId : schedule.takeDue(tick))
            fired[timerId].push_back(tick);
    return fired;
}

TEST(TimerScheduleTest, TimersFallDueEveryPeriodCountedFromTheirRegistration) {
    const struct {
        std::string name;
        int32_t periodTicks;
        int64_t addedAt;
        std::vector<int64_t> fired; // over ticks 1 to 320
    } rows[] = {
        {"one tick", 1, 317, {318, 319, 320}},
        {"ten ticks", 10, 0, {10,  20,  30,  40,  50,  60,  70,  80,  90,  100, 110,
                              120, 130, 140, 150, 160, 170, 180, 190, 200, 210, 220,
                              230, 240, 250, 260, 270, 280, 290, 300, 310, 320}},
        {"a hundred ticks", 100, 0, {100, 200, 300}},
        {"added in the middle of a wait", 100, 57, {157, 257}},
        {"no ticks at all", 0, 0, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        timer_schedule schedule;
        schedule.add(1, row.periodTicks, row.addedAt);
        EXPECT_EQ(firings(schedule, 1, 320)[1], row.fired);
    }
}

TEST(TimerScheduleTest, ManyTimersDueTogetherComeInIdentifierOrderAndTheNextDueIsTheEarliest) {
    timer_schedule schedule;
    EXPECT_EQ(schedule.nextDue(), std::nullopt) << "nothing registered: sleep without limit";
    for (int32_t timerId = 40; timerId >= 1; --timerId)
        schedule.add(timerId, timerId % 2 == 0 ? 20 : 30, 0);
    EXPECT_EQ(schedule.nextDue(), 20);
    const auto even = schedule.takeDue(20);
    ASSERT_EQ(even.size(), 20u);
    EXPECT_TRUE(std::is_sorted(even.begin(), even.end()));
    EXPECT_EQ(schedule.nextDue(), 30);
    const auto both = schedule.takeDue(60);
    EXPECT_EQ(both.size(), 40u) << "odd ones due at 30, even ones at 40";
    EXPECT_TRUE(std::is_sorted(both.begin(), both.end()));
}

TEST(TimerScheduleTest, ARemovedTimerNeverFallsDueAndAnEmptyScheduleHasNoNextDue) {
    timer_schedule schedule;
    schedule.add(1, 10, 0);
    schedule.add(2, 10, 5);
    schedule.remove(1);
    schedule.remove(7); // unknown: ignored
    EXPECT_EQ(schedule.nextDue(), 15);
    EXPECT_THAT(firings(schedule, 1, 30), (std::map<int32_t, std::vector<int64_t>>{{2, {15, 25}}}));
    schedule.remove(2);
    EXPECT_EQ(schedule.nextDue(), std::nullopt);
    EXPECT_THAT(schedule.takeDue(1000), IsEmpty());
}

TEST(TimerScheduleTest, ALatePoolFiresATimerOnceAndGoesOnAPeriodAfterThat) {
    timer_schedule schedule;
    schedule.add(1, 10, 0);
    EXPECT_THAT(schedule.takeDue(95), ElementsAre(1)) << "nine periods late: still one call";
    EXPECT_THAT(schedule.takeDue(100), IsEmpty());
    EXPECT_EQ(schedule.nextDue(), 105);
}

} // namespace
} // namespace runtime
