#include "runtime/timer_registration.h"

#include "tests/support/wait_for.h"

#include <gmock/gmock.h>

#include <atomic>
#include <thread>

namespace runtime {
namespace {

using testing_support::waitFor;

TEST(TimerRegistrationTest, CallsUntilCancelled) {
    timer_pool pool;
    std::atomic<int> calls = 0;
    timer_registration timer(
        20, [&] { ++calls; }, pool);
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.id(), 1);
    EXPECT_TRUE(waitFor([&] { return calls >= 3; }));
    timer.cancel();
    EXPECT_FALSE(timer.isActive());
    const int seen = calls;
    std::atomic<int> witness = 0;
    timer_registration other(
        20, [&] { ++witness; }, pool);
    EXPECT_EQ(other.id(), 1); // the identifier is free again
    EXPECT_TRUE(waitFor([&] { return witness >= 3; }));
    EXPECT_EQ(calls, seen);
}

TEST(TimerRegistrationTest, CancelWaitsForACallUnderWay) {
    timer_pool pool;
    semaphore entered, proceed;
    std::atomic<bool> finished = false;
    auto timer = std::make_unique<timer_registration>(
        10,
        [&] {
            if (finished)
                return;
            entered.release();
            EXPECT_TRUE(proceed.wait(10000));
            finished = true;
        },
        pool);
    ASSERT_TRUE(entered.wait(10000));
    std::atomic<bool> finishedWhenCancelReturned = false;
    std::thread canceller([&] {
        timer->cancel();
        finishedWhenCancelReturned = finished.load();
    });
    proceed.release();
    canceller.join();
    EXPECT_TRUE(finishedWhenCancelReturned);
}

TEST(TimerRegistrationTest, ACallbackMayCancelItself) {
    timer_pool pool;
    std::atomic<int> calls = 0;
    std::atomic<bool> armed = false, done = false;
    timer_registration timer;
    timer = timer_registration(
        10,
        [&] {
            if (!armed)
                return;
            ++calls;
            timer.cancel();
            done = true;
        },
        pool);
    armed = true;
    ASSERT_TRUE(waitFor([&] { return done.load(); }));
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(calls, 1);
}

TEST(TimerRegistrationTest, MovingKeepsOneRegistration) {
    timer_pool pool;
    std::atomic<int> calls = 0;
    timer_registration first(
        10, [&] { ++calls; }, pool);
    timer_registration second = std::move(first);
    EXPECT_FALSE(first.isActive());
    EXPECT_TRUE(second.isActive());
    EXPECT_TRUE(waitFor([&] { return calls >= 2; }));
}

} // namespace
} // namespace runtime
