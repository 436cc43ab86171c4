#include "runtime/thread.h"

#include "tests/support/wait_for.h"

#include <gmock/gmock.h>

#include <atomic>
#include <cstdlib>
#include <unistd.h>

namespace runtime {
namespace {

using testing_support::waitFor;

// A worker that waits on a semaphore until asked to stop, as the real workers do.
class waiting_worker : public thread {
public:
    explicit waiting_worker(bool initialises = true) : thread("test worker"), initialises_(initialises) {}
    ~waiting_worker() override { stop(); }

    void requestStop() override {
        thread::requestStop();
        wakeUp_.release();
    }

    std::atomic<int> initialised = 0, runs = 0, uninitialised = 0;

protected:
    bool onInitialize() override {
        ++initialised;
        return initialises_;
    }
    void run() override {
        ++runs;
        while (!isStopRequested())
            (void)wakeUp_.wait(-1);
    }
    void onUninitialize() override { ++uninitialised; }

private:
    bool initialises_;
    semaphore wakeUp_;
};

TEST(ThreadTest, StartRunsInitialisationBeforeReturning) {
    waiting_worker worker;
    EXPECT_FALSE(worker.isRunning());
    ASSERT_TRUE(worker.start());
    EXPECT_EQ(worker.initialised, 1);
    EXPECT_TRUE(worker.isRunning());
    ASSERT_TRUE(worker.start()); // already running: no second thread
    EXPECT_TRUE(waitFor([&] { return worker.runs == 1; }));
    EXPECT_EQ(worker.initialised, 1);
    EXPECT_TRUE(worker.stop());
    EXPECT_FALSE(worker.isRunning());
    EXPECT_EQ(worker.runs, 1);
    EXPECT_EQ(worker.uninitialised, 1);
}

TEST(ThreadTest, FailedInitialisationSkipsRun) {
    waiting_worker worker(false);
    EXPECT_FALSE(worker.start());
    EXPECT_FALSE(worker.isRunning());
    EXPECT_EQ(worker.runs, 0);
    EXPECT_EQ(worker.uninitialised, 0);
}

TEST(ThreadTest, RestartsAfterStopWithTheStopFlagCleared) {
    waiting_worker worker;
    ASSERT_TRUE(worker.start());
    ASSERT_TRUE(worker.stop());
    EXPECT_FALSE(worker.isStopRequested());
    ASSERT_TRUE(worker.start());
    EXPECT_TRUE(waitFor([&] { return worker.runs == 2; }));
    EXPECT_FALSE(worker.isStopRequested());
    ASSERT_TRUE(worker.stop());
    EXPECT_EQ(worker.uninitialised, 2);
}

TEST(ThreadTest, StopOnAThreadThatNeverStartedSucceeds) {
    waiting_worker worker;
    EXPECT_TRUE(worker.stop());
}

class throwing_worker : public thread {
public:
    throwing_worker() : thread("thrower") {}
    ~throwing_worker() override { stop(); }

protected:
    void run() override { throw std::runtime_error("escaped"); }
};

void exitWithSeven() {
    std::_Exit(7);
}

TEST(ThreadDeathTest, AnExceptionEscapingRunReachesTheTerminateHandler) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            throwing_worker worker;
            worker.setTerminateHandler(&exitWithSeven);
            (void)worker.start();
            ::pause();
        },
        testing::ExitedWithCode(7), "");
}

} // namespace
} // namespace runtime
