#include "runtime/timer_pool.h"

#include "tests/support/thread_wake_ups.h"
#include "tests/support/wait_for.h"

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace runtime {
namespace {

using testing_support::waitFor;

// A timer owner that counts its calls and runs an optional reaction on the pool's thread.
struct counter {
    std::atomic<int> calls = 0;
    std::function<void(int32_t)> reaction;

    void onTimeout(int32_t timerId) {
        ++calls;
        if (reaction)
            reaction(timerId);
    }
    std::unique_ptr<timeout_func> callback() { return makeTimeout(*this, &counter::onTimeout); }
};

TEST(TimerPoolTest, IdentifiersReuseTheSmallestFreeOne) {
    timer_pool pool;
    counter idle;
    EXPECT_EQ(pool.add(100000, idle.callback()), 1);
    EXPECT_EQ(pool.add(100000, idle.callback()), 2);
    EXPECT_EQ(pool.add(100000, idle.callback()), 3);
    pool.remove(2);
    pool.remove(42); // unknown: ignored
    EXPECT_EQ(pool.add(100000, idle.callback()), 2);
    pool.remove(1);
    pool.remove(3);
    EXPECT_EQ(pool.add(100000, idle.callback()), 1);
    EXPECT_EQ(pool.add(100000, idle.callback()), 3);
}

TEST(TimerPoolTest, TimersFireRepeatedlyAndSubTickPeriodsNever) {
    timer_pool pool;
    counter periodic, tooShort;
    (void)pool.add(5, tooShort.callback());
    const int32_t timerId = pool.add(30, periodic.callback());
    std::atomic<int32_t> seenId = 0;
    periodic.reaction = [&](int32_t id) { seenId = id; };
    EXPECT_TRUE(waitFor([&] { return periodic.calls >= 5; }));
    EXPECT_EQ(seenId, timerId);
    EXPECT_EQ(tooShort.calls, 0);
}

TEST(TimerPoolTest, CallbacksMayRemoveTheirOwnTimer) {
    timer_pool pool;
    counter once, witness;
    once.reaction = [&](int32_t id) { pool.remove(id); };
    (void)pool.add(20, once.callback());
    (void)pool.add(20, witness.callback());
    EXPECT_TRUE(waitFor([&] { return witness.calls >= 5; }));
    EXPECT_EQ(once.calls, 1);
}

TEST(TimerPoolTest, ATimerRemovedAfterBeingCollectedIsNotCalled) {
    timer_pool pool;
    counter setup, first, second;
    std::atomic<int32_t> secondId = 0;
    first.reaction = [&](int32_t) { pool.remove(secondId); };
    // Added from the pool's own thread, both timers fall due in the same tick; the first runs first.
    setup.reaction = [&](int32_t id) {
        pool.remove(id);
        (void)pool.add(20, first.callback());
        secondId = pool.add(20, second.callback());
    };
    (void)pool.add(10, setup.callback());
    EXPECT_TRUE(waitFor([&] { return first.calls >= 3; }));
    EXPECT_EQ(second.calls, 0);
}

TEST(TimerPoolTest, AFailingCallbackDoesNotStopThePool) {
    timer_pool pool;
    counter failing, witness;
    failing.reaction = [](int32_t) { throw std::runtime_error("callback failed"); };
    (void)pool.add(20, failing.callback());
    (void)pool.add(20, witness.callback());
    EXPECT_TRUE(waitFor([&] { return failing.calls >= 3 && witness.calls >= 3; }));
}

TEST(TimerPoolTest, StopWaitsForARunningCallback) {
    timer_pool pool;
    semaphore entered, proceed;
    std::atomic<bool> finished = false;
    counter blocking;
    blocking.reaction = [&](int32_t id) {
        pool.remove(id);
        entered.release();
        EXPECT_TRUE(proceed.wait(10000));
        finished = true;
    };
    (void)pool.add(10, blocking.callback());
    ASSERT_TRUE(entered.wait(10000));
    std::atomic<bool> stopped = false, finishedBeforeStopReturned = false;
    std::thread stopper([&] {
        pool.stop();
        finishedBeforeStopReturned = finished.load();
        stopped = true;
    });
    EXPECT_FALSE(stopped);
    proceed.release();
    stopper.join();
    EXPECT_TRUE(finishedBeforeStopReturned);
}

TEST(TimerPoolTest, APoolWithNothingDueSleepsAndATimerAddedMeanwhileStillFiresInTime) {
    timer_pool pool;
    counter distant, soon;
    (void)pool.add(10000000, distant.callback());
    const long before = testing_support::wakeUpsOf(pool.systemId());
    std::this_thread::sleep_for(
        std::chrono::milliseconds(500)); // the window measured, not a wait for an event
    EXPECT_LE(testing_support::wakeUpsOf(pool.systemId()) - before, 2)
        << "a pool ticking every 10 ms wakes about 50 times";

    const auto added = std::chrono::steady_clock::now();
    (void)pool.add(200, soon.callback());
    ASSERT_TRUE(waitFor([&] { return soon.calls >= 1; }));
    EXPECT_GE(std::chrono::steady_clock::now() - added, std::chrono::milliseconds(190));
    EXPECT_EQ(distant.calls, 0);
}

TEST(TimerPoolTest, TheProcessWidePoolIsOneRunningInstance) {
    timer_pool& pool = timer_pool::instance();
    EXPECT_EQ(&pool, &timer_pool::instance());
    EXPECT_TRUE(pool.isRunning());
    EXPECT_EQ(pool.name(), "timer pool");
}

} // namespace
} // namespace runtime
