#include "runtime/msg_queue.h"

#include <gmock/gmock.h>

#include <thread>

namespace runtime {
namespace {

// Counts live instances, so the tests see when the queue disposes of an item.
struct tracked {
    explicit tracked(int value) : value(value) { ++alive; }
    ~tracked() { --alive; }
    int value;
    static inline int alive = 0;
};

using owned_queue = msg_queue<std::unique_ptr<tracked>>;

void expectFailure(owned_queue& queue, int32_t timeoutMs, const char* text) {
    testing::internal::CaptureStdout();
    try {
        (void)queue.get(timeoutMs);
        ADD_FAILURE() << "no error";
    } catch (const pruntime_error& error) {
        EXPECT_STREQ(error.what(), text);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(text) + "\n");
}

TEST(MsgQueueTest, ItemsComeOutInOrderWithOnePendingSignal) {
    owned_queue queue;
    queue.put(std::make_unique<tracked>(1));
    queue.put(std::make_unique<tracked>(2));
    EXPECT_EQ(queue.get(0)->value, 1); // takes the single pending count without waiting
    EXPECT_EQ(queue.get(0)->value, 2);
    EXPECT_TRUE(queue.isEmpty());
    expectFailure(queue, 20, "message queue timeout");
}

TEST(MsgQueueTest, GetWithoutLimitBlocksUntilPut) {
    owned_queue queue;
    std::thread producer([&] { queue.put(std::make_unique<tracked>(7)); });
    EXPECT_EQ(queue.get(-1)->value, 7);
    producer.join();
}

TEST(MsgQueueTest, ManyProducersLoseNothing) {
    msg_queue<std::shared_ptr<int>, cleaner_ref> queue;
    constexpr int perProducer = 2000;
    std::vector<std::thread> producers;
    for (int p = 0; p < 4; ++p)
        producers.emplace_back([&, p] {
            for (int i = 0; i < perProducer; ++i)
                queue.put(std::make_shared<int>(p * perProducer + i));
        });
    std::vector<int> seen(4 * perProducer, 0);
    for (int i = 0; i < 4 * perProducer; ++i)
        ++seen[static_cast<size_t>(*queue.get(10000))];
    for (auto& producer : producers)
        producer.join();
    EXPECT_THAT(seen, testing::Each(1));
    EXPECT_TRUE(queue.isEmpty());
}

TEST(MsgQueueTest, ClearDisposesOfItemsAndThePendingSignal) {
    {
        owned_queue queue;
        queue.put(std::make_unique<tracked>(1));
        queue.put(std::make_unique<tracked>(2));
        EXPECT_EQ(tracked::alive, 2);
        queue.clear();
        EXPECT_EQ(tracked::alive, 0);
        expectFailure(queue, 20, "message queue timeout");
        queue.put(std::make_unique<tracked>(3));
    }
    EXPECT_EQ(tracked::alive, 0); // the destructor clears too
}

TEST(MsgQueueTest, SharedItemsAreOnlyDropped) {
    auto item = std::make_shared<int>(5);
    {
        msg_queue<std::shared_ptr<int>, cleaner_ref> queue;
        queue.put(item);
        EXPECT_EQ(item.use_count(), 2);
    }
    EXPECT_EQ(item.use_count(), 1);
}

} // namespace
} // namespace runtime
