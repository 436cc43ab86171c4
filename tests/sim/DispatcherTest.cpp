#include "sim/Dispatcher.h"

#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

using namespace std::chrono_literals;
using testing_support::waitFor;

class DispatcherTest : public testing::Test {
protected:
    void record(int value) {
        const std::scoped_lock guard(lock);
        order.push_back(value);
    }
    std::vector<int> recorded() {
        const std::scoped_lock guard(lock);
        return order;
    }

    std::mutex lock;
    std::vector<int> order;
    sim::Dispatcher dispatcher;
};

TEST_F(DispatcherTest, RunsActionsDueTogetherInPostingOrder) {
    std::vector<int> expected;
    for (int value = 0; value < 200; ++value) {
        dispatcher.post([this, value] { record(value); });
        expected.push_back(value);
    }
    ASSERT_TRUE(waitFor([&] { return dispatcher.idle(); }));
    EXPECT_EQ(recorded(), expected);
}

TEST_F(DispatcherTest, DelayedActionIsOvertakenByLaterOnes) {
    dispatcher.post([this] { record(1); }, 200ms);
    dispatcher.post([this] { record(2); });
    dispatcher.post([this] { record(3); }, 50ms);
    ASSERT_TRUE(waitFor([&] { return recorded().size() == 3; }));
    EXPECT_EQ(recorded(), (std::vector<int>{2, 3, 1}));
}

TEST_F(DispatcherTest, ClearDropsWhatIsPending) {
    dispatcher.post([this] { record(1); }, 10s);
    EXPECT_FALSE(dispatcher.idle());
    dispatcher.clear();
    EXPECT_TRUE(dispatcher.idle());
    dispatcher.post([this] { record(2); });
    ASSERT_TRUE(waitFor([&] { return dispatcher.idle(); }));
    EXPECT_EQ(recorded(), std::vector<int>{2});
}

TEST_F(DispatcherTest, GoesOnAfterAnActionThrows) {
    dispatcher.post([] { throw std::runtime_error("broken pipe"); });
    dispatcher.post([this] { record(1); });
    ASSERT_TRUE(waitFor([&] { return dispatcher.idle(); }));
    EXPECT_EQ(recorded(), std::vector<int>{1});
}

} // namespace
