#include "mailbox/ChatQueue.h"

#include <gmock/gmock.h>

namespace mailbox {
namespace {

using testing::ElementsAre;

core::ChatPtr chatStartingAt(int64_t firstSeconds, int64_t lastSeconds) {
    core::ChatPtr chat = core::newChat();
    chat->addMessage(core::newMessage({firstSeconds, 250}, "first", core::MessageDirection::Sent));
    if (lastSeconds != firstSeconds)
        chat->addMessage(core::newMessage({lastSeconds, 0}, "last", core::MessageDirection::Received));
    return chat;
}

core::ChatList takeAll(ChatQueue& queue) {
    return queue.takeDue([](const core::Chat&) { return true; });
}

TEST(ChatQueueTest, DifferentChatsStartingInTheSameSecondAreBothKept) {
    ChatQueue queue;
    const core::ChatPtr first = chatStartingAt(1000, 1000);
    const core::ChatPtr second = chatStartingAt(1000, 1005);

    queue.put(first);
    queue.put(second);

    EXPECT_EQ(queue.size(), 2u);
    const core::ChatList all = takeAll(queue);
    EXPECT_THAT(all, testing::UnorderedElementsAre(first, second));
}

TEST(ChatQueueTest, AnUpdatedChatKeepsOneEntryWithItsLatestState) {
    ChatQueue queue;
    const core::ChatPtr chat = chatStartingAt(1000, 1000);
    queue.put(chat);
    chat->addMessage(core::newMessage({1060, 0}, "later", core::MessageDirection::Received));

    queue.put(chat);

    const core::ChatList all = takeAll(queue);
    ASSERT_THAT(all, ElementsAre(chat));
    EXPECT_EQ(all.front()->copyMessages().size(), 2u);
}

// A chat whose messages were cleared and that started again is still the same chat.
TEST(ChatQueueTest, AChatRequeuedUnderANewFirstTimeReplacesItsOldEntry) {
    ChatQueue queue;
    const core::ChatPtr chat = chatStartingAt(1000, 1000);
    queue.put(chat);
    chat->clearMessages();
    chat->addMessage(core::newMessage({2000, 0}, "again", core::MessageDirection::Sent));

    queue.put(chat);

    EXPECT_EQ(queue.size(), 1u);
}

TEST(ChatQueueTest, TakesOnlyTheDueChatsInTheOrderOfTheirFirstMessages) {
    ChatQueue queue;
    const core::ChatPtr late = chatStartingAt(3000, 3000);
    const core::ChatPtr early = chatStartingAt(1000, 1100);
    const core::ChatPtr recent = chatStartingAt(2000, 9000);
    for (const core::ChatPtr& chat : {late, early, recent})
        queue.put(chat);

    const core::ChatList due =
        queue.takeDue([](const core::Chat& chat) { return chat.lastMessageTime() < runtime::time(5000, 0); });

    EXPECT_THAT(due, ElementsAre(early, late));
    EXPECT_THAT(takeAll(queue), ElementsAre(recent));
}

TEST(ChatQueueTest, ClearDropsEveryChat) {
    ChatQueue queue;
    queue.put(chatStartingAt(1000, 1000));
    queue.put(chatStartingAt(2000, 2000));

    queue.clear();

    EXPECT_EQ(queue.size(), 0u);
}

} // namespace
} // namespace mailbox
