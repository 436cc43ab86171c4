#include "runtime/singleton.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace runtime {
namespace {

struct service {
    service() { ++constructed; }
    static inline std::atomic<int> constructed = 0;
};

TEST(SingletonTest, ConcurrentFirstUseCreatesOneInstance) {
    std::vector<std::thread> users;
    std::vector<service*> seen(8);
    for (size_t i = 0; i < seen.size(); ++i)
        users.emplace_back([&, i] { seen[i] = &singleton<service>::instance(); });
    for (auto& user : users)
        user.join();
    EXPECT_THAT(seen, testing::Each(seen.front()));
    EXPECT_EQ(service::constructed, 1);
}

struct late_service {};

// Registered before the singleton exists, so it runs after the singleton was destroyed at exit.
void useAfterDestruction() {
    try {
        (void)singleton<late_service>::instance();
    } catch (const std::logic_error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        std::_Exit(3);
    }
    std::_Exit(0);
}

TEST(SingletonDeathTest, UseAfterDestructionIsADeadReference) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(&useAfterDestruction);
            (void)singleton<late_service>::instance();
            std::exit(0);
        },
        testing::ExitedWithCode(3), "Dead Reference Detected");
}

} // namespace
} // namespace runtime
