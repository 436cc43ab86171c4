#include "core/Hook.h"

#include <gmock/gmock.h>

namespace core {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Notes what reaches the core, with each message's time as it was when handed over.
class RecordingHookHandler : public HookHandler {
public:
    void onNewMessage(const MessagePtr& message) override {
        times.push_back(message->time);
        messages.push_back(message);
    }
    void onChatUpdate(const ChatPtr& chat, bool force) override { chatUpdates.emplace_back(chat, force); }
    void onSaveRecording(const CallRecordPtr& call) override { recordings.push_back(call); }

    std::vector<runtime::time> times;
    MessageList messages;
    std::vector<std::pair<ChatPtr, bool>> chatUpdates;
    CallRecordList recordings;
};

class HookTest : public testing::Test {
protected:
    void SetUp() override { hook.setHandler(&handler); }

    runtime::time deliver(const runtime::time& time) {
        const MessagePtr message = newMessage(time, "text", MessageDirection::Received);
        hook.newMessage(message);
        return message->time;
    }

    Hook hook;
    RecordingHookHandler handler;
};

TEST_F(HookTest, EqualTimesAreMovedApartByMilliseconds) {
    const struct {
        const char* name;
        std::vector<runtime::time> reported;
        std::vector<runtime::time> delivered;
    } rows[] = {
        {"distinct times stay", {{100, 5}, {100, 6}, {99, 0}}, {{100, 5}, {100, 6}, {99, 0}}},
        {"equal times 1 ms apart", {{100, 5}, {100, 5}, {100, 5}}, {{100, 5}, {100, 6}, {100, 7}}},
        {"999 ms carries into the next second", {{100, 999}, {100, 999}}, {{100, 999}, {101, 0}}},
        {"steps past a neighbour already taken",
         {{100, 6}, {100, 5}, {100, 5}},
         {{100, 6}, {100, 5}, {100, 7}}},
        {"carry then past the next second's entry",
         {{101, 0}, {100, 999}, {100, 999}},
         {{101, 0}, {100, 999}, {101, 1}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Hook fresh;
        RecordingHookHandler recorder;
        fresh.setHandler(&recorder);
        for (const runtime::time& time : row.reported)
            fresh.newMessage(newMessage(time, "text", MessageDirection::Received));
        EXPECT_EQ(recorder.times, row.delivered);
        EXPECT_EQ(fresh.lastTimestamp(), row.delivered.back());
    }
}

TEST_F(HookTest, TheMessageItselfCarriesTheNewTime) {
    deliver({100, 5});
    EXPECT_EQ(deliver({100, 5}), runtime::time(100, 6));
    EXPECT_EQ(handler.messages.back()->time, runtime::time(100, 6));
}

TEST_F(HookTest, OnlyTheLatestThirtyTimesAreRemembered) {
    for (int64_t second = 0; second <= 30; ++second)
        deliver({1000 + second, 0});
    EXPECT_EQ(deliver({1000, 0}), runtime::time(1000, 0)); // the earliest was forgotten
    EXPECT_EQ(deliver({1001, 0}), runtime::time(1001, 1)); // the rest are kept
}

TEST_F(HookTest, WithoutAHandlerTimesAreStillMadeUnique) {
    hook.clearHandler();
    deliver({100, 5});
    EXPECT_EQ(deliver({100, 5}), runtime::time(100, 6));
    hook.chatUpdate(newChat(), true);
    hook.saveRecording(newCallRecord(1));
    EXPECT_THAT(handler.messages, IsEmpty());
    EXPECT_THAT(handler.chatUpdates, IsEmpty());
    EXPECT_THAT(handler.recordings, IsEmpty());
}

TEST_F(HookTest, ChatUpdatesAndRecordingsReachTheHandler) {
    const ChatPtr chat = newChat();
    const CallRecordPtr call = newCallRecord(3);
    hook.chatUpdate(chat, true);
    hook.chatUpdate(chat, false);
    hook.saveRecording(call);
    EXPECT_THAT(handler.chatUpdates, ElementsAre(std::pair(chat, true), std::pair(chat, false)));
    EXPECT_THAT(handler.recordings, ElementsAre(call));
}

TEST_F(HookTest, StatusStartsIdleAndKeepsWhatIsSet) {
    EXPECT_EQ(hook.getStatus(), (ComponentStatus{StatusCode::LoggedOut, "Idle"}));
    hook.setStatus({StatusCode::LoggedIn, "attached"});
    EXPECT_EQ(hook.getStatus(), (ComponentStatus{StatusCode::LoggedIn, "attached"}));
    EXPECT_TRUE(hook.lastTimestamp().isZero());
}

} // namespace
} // namespace core
