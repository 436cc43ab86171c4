#include "core/Chat.h"

#include "tests/core/UtcZone.h"

#include <gmock/gmock.h>

#include <thread>

namespace core {
namespace {

class ChatTest : public testing::Test {
protected:
    void SetUp() override { core_testing::useUtc(); }

    static MessagePtr messageAt(int64_t offsetSeconds, uint32_t milliseconds, int32_t authorKey = 5) {
        MessagePtr message = newMessage({core_testing::sampleSeconds + offsetSeconds, milliseconds}, "text",
                                        MessageDirection::Received);
        message->author = Contact("anna", "Anna", authorKey);
        return message;
    }

    ChatPtr chat = newChat();
};

TEST_F(ChatTest, AnEmptyChatHasNoTimesAndNoDuration) {
    EXPECT_TRUE(chat->isEmpty());
    EXPECT_TRUE(chat->firstMessageTime().isZero());
    EXPECT_TRUE(chat->lastMessageTime().isZero());
    EXPECT_EQ(chat->durationText(), "-----");
    EXPECT_EQ(chat->startTimeText(), "");
    EXPECT_EQ(chat->firstAuthorKind(), 0);
}

TEST_F(ChatTest, MessageTimesDropTheirMilliseconds) {
    chat->addMessage(messageAt(0, 500, 7));
    chat->addMessage(messageAt(10, 100));
    chat->addMessage(messageAt(3725, 999));
    EXPECT_FALSE(chat->isEmpty());
    EXPECT_EQ(chat->firstMessageTime(), runtime::time(core_testing::sampleSeconds, 0));
    EXPECT_EQ(chat->lastMessageTime(), runtime::time(core_testing::sampleSeconds + 3725, 0));
    EXPECT_EQ(chat->durationText(), "1:02:05");
    EXPECT_EQ(chat->startTimeText(), "1:02 PM");
    EXPECT_EQ(chat->firstAuthorKind(), 7);
}

TEST_F(ChatTest, DurationTextFollowsTheSpanOfWholeSeconds) {
    const struct {
        const char* name;
        int64_t lastOffset;
        uint32_t firstMs;
        uint32_t lastMs;
        std::string expected;
    } rows[] = {
        {"one second", 1, 0, 0, "0:00:01"},
        {"within one second", 0, 100, 900, "-----"},
        {"milliseconds do not round up", 1, 999, 0, "0:00:01"},
        {"two hours", 7200, 0, 0, "2:00:00"},
        {"days are not shown", 90000, 0, 0, "1:00:00"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        chat->clearMessages();
        chat->addMessage(messageAt(0, row.firstMs));
        chat->addMessage(messageAt(row.lastOffset, row.lastMs));
        EXPECT_EQ(chat->durationText(), row.expected);
    }
}

TEST_F(ChatTest, ASingleMessageHasNoDuration) {
    chat->addMessage(messageAt(0, 0));
    EXPECT_EQ(chat->durationText(), "-----");
    EXPECT_EQ(chat->firstMessageTime(), chat->lastMessageTime());
}

TEST_F(ChatTest, CopiesDoNotFollowLaterChanges) {
    Participants participants;
    participants.add({"x", "Xavier", {}});
    chat->setParticipants(participants);
    chat->addMessage(messageAt(0, 0));
    chat->setTopic("plans");
    chat->setFlagged(true);

    const MessageList messages = chat->copyMessages();
    const Participants copied = chat->copyParticipants();
    const Chat duplicate(*chat);
    chat->addMessage(messageAt(1, 0));
    participants.add({"y", "", {}});
    chat->setParticipants(participants);

    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(copied.identifierList(), "x");
    EXPECT_EQ(duplicate.copyMessages().size(), 1u);
    EXPECT_EQ(duplicate.copyParticipants().identifierList(), "x");
    EXPECT_EQ(duplicate.topic(), "plans");
    EXPECT_TRUE(duplicate.flagged());
    EXPECT_EQ(chat->copyMessages().size(), 2u);
}

TEST_F(ChatTest, ClearingLeavesAnEmptyChat) {
    chat->addMessage(messageAt(0, 0));
    chat->clearMessages();
    EXPECT_TRUE(chat->isEmpty());
    EXPECT_TRUE(chat->firstMessageTime().isZero());
}

TEST_F(ChatTest, MessagesAddedFromSeveralThreadsAreAllKept) {
    constexpr int threads = 4;
    constexpr int perThread = 500;
    std::vector<std::thread> writers;
    for (int writer = 0; writer < threads; ++writer)
        writers.emplace_back([&] {
            for (int index = 0; index < perThread; ++index) {
                chat->addMessage(messageAt(index, 0));
                (void)chat->lastMessageTime();
            }
        });
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(chat->copyMessages().size(), static_cast<size_t>(threads * perThread));
}

} // namespace
} // namespace core
