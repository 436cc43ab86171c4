#include "mailbox/ImapServerPoolTimers.h"

#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

#include <atomic>

namespace mailbox {
namespace {

TEST(ImapServerPoolTimersTest, CallsBackWithItsOwnIdentifierUntilRemoved) {
    ImapServerPoolTimers timers;
    std::atomic<int32_t> lastId = 0;
    std::atomic<int> calls = 0;
    const int32_t other = timers.add(3600000, [](int32_t) { FAIL() << "not due"; });
    const int32_t id = timers.add(20, [&](int32_t timerId) {
        lastId = timerId;
        ++calls;
    });
    EXPECT_NE(id, 0);
    EXPECT_NE(id, other);

    ASSERT_TRUE(testing_support::waitFor([&] { return calls.load() >= 2; })) << "a repeating timer";
    timers.remove(id);
    const int afterRemoval = calls.load();

    EXPECT_EQ(lastId.load(), id);
    ASSERT_FALSE(testing_support::waitFor([&] { return calls.load() > afterRemoval; },
                                          std::chrono::milliseconds(200)));
}

} // namespace
} // namespace mailbox
