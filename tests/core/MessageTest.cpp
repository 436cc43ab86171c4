#include "core/Message.h"

#include "tests/core/UtcZone.h"

#include <gmock/gmock.h>

namespace core {
namespace {

class MessageTest : public testing::Test {
protected:
    void SetUp() override { core_testing::useUtc(); }

    static MessagePtr sample() {
        MessagePtr message =
            newMessage({core_testing::sampleSeconds, 45}, "hi; there", MessageDirection::Received);
        message->author = Contact("anna.berg", "Anna Berg", 5);
        message->networkKey = 5;
        return message;
    }
};

TEST_F(MessageTest, FactoriesLeaveEverythingElseEmpty) {
    const MessagePtr message = newMessage({100, 7}, "text", MessageDirection::Received);
    EXPECT_EQ(message->time, runtime::time(100, 7));
    EXPECT_EQ(message->text, "text");
    EXPECT_EQ(message->direction, MessageDirection::Received);
    EXPECT_EQ(message->author.recordText(), ";;0");
    EXPECT_EQ(message->networkKey, 0);
    EXPECT_EQ(message->messengerId, 0);
    EXPECT_TRUE(message->extra1.empty() && message->extra2.empty());

    const MessagePtr empty = newEmptyMessage();
    EXPECT_TRUE(empty->time.isZero());
    EXPECT_TRUE(empty->text.empty());
    EXPECT_EQ(empty->direction, MessageDirection::Sent);
}

TEST_F(MessageTest, RecordTextHasTheMessengerIdOnlyWhenThereIsOne) {
    const struct {
        const char* name;
        int64_t messengerId;
        MessageDirection direction;
        std::string expected;
    } rows[] = {
        {"no id", 0, MessageDirection::Received,
         "2024-03-05 13:02:00.045\x1F"
         "anna.berg;Anna Berg;5\x1F"
         "1\x1Fhi; there\x1F"
         "5\x1E"},
        {"with id", 123456789012, MessageDirection::Received,
         "2024-03-05 13:02:00.045\x1F"
         "anna.berg;Anna Berg;5\x1F"
         "1\x1Fhi; there\x1F"
         "5\x1F"
         "123456789012\x1E"},
        {"sent", 0, MessageDirection::Sent,
         "2024-03-05 13:02:00.045\x1F"
         "anna.berg;Anna Berg;5\x1F"
         "0\x1Fhi; there\x1F"
         "5\x1E"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const MessagePtr message = sample();
        message->messengerId = row.messengerId;
        message->direction = row.direction;
        EXPECT_EQ(message->recordText(), row.expected);
    }
}

TEST_F(MessageTest, SeparatorsInTheTextCannotSplitTheRecord) {
    const MessagePtr message = sample();
    message->text = "one\x1Etwo\x1F";
    const std::string record = message->recordText();
    EXPECT_THAT(record, testing::HasSubstr("\x1F"
                                           "one\xC2\xB6two|\x1F"));
    EXPECT_EQ(record.find('\x1E'), record.size() - 1);
    EXPECT_EQ(message->text, "one\x1Etwo\x1F"); // the message itself keeps its text
}

} // namespace
} // namespace core
