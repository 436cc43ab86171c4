#include "plugin/SkypeEventSink.h"

#include "skype/ProductTexts.h"

#include "tests/plugin/SinkRig.h"
#include "tests/skype/EngineWithClient.h"
#include "tests/skype/RecordingEvents.h"
#include "tests/support/wait_for.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

using testing::ElementsAre;

namespace {

constexpr const char* bobChat = "#me/$bob;1";

// The engine's events, keeping the chats they carried.
class ChatKeepingEvents : public skype_testing::RecordingEvents {
public:
    void onChatUpdate(const core::ChatPtr& chat, bool closed) override {
        keep(chat);
        RecordingEvents::onChatUpdate(chat, closed);
    }
    void onMenuItemClicked(const std::string& menuItemId, const std::string& userHandle,
                           const core::ChatPtr& chat) override {
        keep(chat);
        RecordingEvents::onMenuItemClicked(menuItemId, userHandle, chat);
    }

    [[nodiscard]] core::ChatPtr lastChat() const {
        std::lock_guard lock(lock_);
        return chats_.empty() ? nullptr : chats_.back();
    }

private:
    void keep(const core::ChatPtr& chat) {
        std::lock_guard lock(lock_);
        chats_.push_back(chat);
    }

    mutable std::mutex lock_;
    std::vector<core::ChatPtr> chats_;
};

// The client of the object-model tests plus messages the sink must treat specially.
void populate(sim::SkypeState& state) {
    skype_testing::populateClient(state);
    state.addMessage({44, bobChat, "bob", "Bob Builder", "new topic", 1700000300, sim::MessageStatus::Read,
                      sim::MessageType::SetTopic});
    state.addMessage({45, bobChat, "me", "Me Myself", skype::product_texts::recordingNotice, 1700000400,
                      sim::MessageStatus::Sent, sim::MessageType::Said});
    for (int32_t id = 100; id <= 110; ++id)
        state.addMessage({id, "#me/$carol;2", "carol", "Carol Café", "m" + std::to_string(id),
                          1600000000 + id, sim::MessageStatus::Read, sim::MessageType::Said});
}

class SkypeEventSinkTest : public skype_testing::SinkRig<ChatKeepingEvents> {
protected:
    void SetUp() override { attach(populate); }
    void sendStatus(int32_t id, sim::MessageStatus status) { skype.sendChatMessageStatus(id, status); }
    [[nodiscard]] long updates(const std::string& topic) const {
        return events.count("chat update " + topic + " open");
    }
};

TEST_F(SkypeEventSinkTest, AttachingReportsTheSkypeIdAndLogsTheVersion) {
    EXPECT_TRUE(log.contains("I Skype ID: me, Skype version: 4.2.0.169"));
}

TEST_F(SkypeEventSinkTest, AReceivedMessageBuildsTheChat) {
    sendStatus(42, sim::MessageStatus::Read);
    ASSERT_TRUE(testing_support::waitFor([&] { return updates("Weekend plans") == 1; }));

    const auto chat = events.lastChat();
    EXPECT_TRUE(chat->flagged());
    const auto participants = chat->copyParticipants();
    EXPECT_EQ(participants.identifierList(), "bob");
    EXPECT_EQ(participants.displayList(), "Bob Builder");
    EXPECT_EQ(participants.ownUser().identifier, "me");
    EXPECT_EQ(participants.ownUser().displayName, "Me Myself");
    const auto messages = chat->copyMessages();
    ASSERT_EQ(messages.size(), 1u);
    const auto& message = *messages[0];
    EXPECT_EQ(message.text, "Hello there");
    EXPECT_EQ(message.direction, core::MessageDirection::Received);
    EXPECT_EQ(message.author.recordText(), "bob;Bob Builder;5");
    EXPECT_EQ(message.time, runtime::time(1700000100, 42)) << "milliseconds from the message id";
    EXPECT_EQ(chat->timestamp(), message.time);
}

TEST_F(SkypeEventSinkTest, AnOwnMessageJoinsTheSameChatAsSent) {
    sendStatus(42, sim::MessageStatus::Read);
    sendStatus(43, sim::MessageStatus::Sent);
    ASSERT_TRUE(testing_support::waitFor([&] { return updates("Weekend plans") == 2; }));

    const auto messages = events.lastChat()->copyMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1]->text, "Hi Bob");
    EXPECT_EQ(messages[1]->direction, core::MessageDirection::Sent);
    EXPECT_EQ(messages[1]->author.recordText(), "me;;5");
    EXPECT_EQ(events.lastChat()->timestamp(), runtime::time(1700000200, 43));
}

TEST_F(SkypeEventSinkTest, OnlyNewSaidOrEmotedMessagesAreHandled) {
    struct Row {
        std::string name;
        std::vector<std::pair<int32_t, sim::MessageStatus>> reports;
        long handled;
    };
    const std::vector<Row> rows{
        {"sending then sent", {{42, sim::MessageStatus::Sending}, {42, sim::MessageStatus::Sent}}, 1},
        {"received is ignored", {{43, sim::MessageStatus::Received}}, 0},
        {"read after received", {{43, sim::MessageStatus::Received}, {43, sim::MessageStatus::Read}}, 1},
        {"set topic is ignored", {{44, sim::MessageStatus::Read}}, 0},
        {"the recording notice is declined", {{45, sim::MessageStatus::Sent}}, 0},
    };
    long handled = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const auto& [id, status] : row.reports)
            sendStatus(id, status);
        settle();
        handled += row.handled;
        EXPECT_EQ(updates("Weekend plans"), handled);
    }
    EXPECT_EQ(log.count("W SkypeEventSink::onMessageStatus() duplicated message, id: 42"), 1);
    EXPECT_TRUE(log.contains("D SkypeEventSink::onMessageStatus() type: 3, status: 3"));
}

TEST_F(SkypeEventSinkTest, OnlyTheLastTenIdsCountAsDuplicates) {
    for (int32_t id = 100; id <= 110; ++id)
        sendStatus(id, sim::MessageStatus::Read);
    sendStatus(110, sim::MessageStatus::Read);
    sendStatus(100, sim::MessageStatus::Read);
    settle();

    std::vector<std::string> texts;
    for (const auto& message : events.lastChat()->copyMessages())
        texts.push_back(message->text);
    EXPECT_EQ(texts.size(), 12u);
    EXPECT_EQ(texts.back(), "m100") << "pushed out by eleven newer ids, so handled again";
    EXPECT_EQ(log.count("W SkypeEventSink::onMessageStatus() duplicated message, id: 110"), 1);
}

TEST_F(SkypeEventSinkTest, WithoutChatsToTheMailboxAMessageOnlyMovesTheBookmark) {
    struct Row {
        std::string name;
        std::function<void(core::Properties&)> configure;
    };
    const std::vector<Row> rows{
        {"offline provider",
         [](core::Properties& settings) {
             auto server = settings.getMailServerFor(core::MailProvider::Offline);
             settings.setMailServer(server);
         }},
        {"chats not recorded", [](core::Properties& settings) { settings.setRecordToServerOption(false); }},
    };
    int32_t id = 100;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.configure(settings);
        sendStatus(id, sim::MessageStatus::Read);
        settle();
        EXPECT_EQ(settings.getBookmark(), runtime::time(1600000000 + id, static_cast<uint32_t>(id)));
        ++id;
    }
    EXPECT_EQ(events.lastChat(), nullptr) << "no chat update";
}

TEST_F(SkypeEventSinkTest, ChatWindowsAreReportedOpenedAndClosingFlushesKnownChats) {
    sendStatus(42, sim::MessageStatus::Read);
    sendStatus(100, sim::MessageStatus::Read);
    skype.sendChatWindow(bobChat, true);
    skype.sendChatWindow(bobChat, false);
    settle();

    EXPECT_THAT(events.events(),
                ElementsAre("connected me", "chat update Weekend plans open", "chat update Café ☕ open",
                            std::string("chat opened ") + bobChat, "chat update Weekend plans closed",
                            "chat update Café ☕ closed", "chat opened marker1"))
        << "flushed in name order";
}

TEST_F(SkypeEventSinkTest, ANotificationArrivingAsAnUnmatchedReplyIsReadFromItsSecondWord) {
    skype.sendChatMessageStatus(42, sim::MessageStatus::Read, "#99");
    ASSERT_TRUE(testing_support::waitFor([&] { return updates("Weekend plans") == 1; }));
}

TEST_F(SkypeEventSinkTest, BadNotificationsAreLoggedAndDropped) {
    skype.notify("CHATMESSAGE x42 STATUS READ");
    skype.notify("CHATMESSAGE");
    skype.notify("CHATMESSAGE 999 STATUS READ");
    settle();
    EXPECT_TRUE(log.contains("E SkypeEventSink::onReply() exception: not a number: 'x42'"));
    EXPECT_TRUE(log.contains("E SkypeEventSink::onReply() exception: not a number: ''"));
    sendStatus(42, sim::MessageStatus::Read);
    ASSERT_TRUE(testing_support::waitFor([&] { return updates("Weekend plans") == 1; }));
}

TEST_F(SkypeEventSinkTest, AMessageWithATimestampBeyondAnyDateIsSkippedWithAnError) {
    skype.updateState([](sim::SkypeState& state) {
        state.addMessage({46, bobChat, "bob", "Bob Builder", "from far ahead", 67768036191676799,
                          sim::MessageStatus::Read, sim::MessageType::Said});
    });
    sendStatus(46, sim::MessageStatus::Read);
    settle();
    EXPECT_TRUE(log.contains(
        "E SkypeEventSink::onMessageStatus() exception: time conversion from UNIX time: range error"));
    EXPECT_EQ(updates("Weekend plans"), 0);

    sendStatus(42, sim::MessageStatus::Read);
    ASSERT_TRUE(testing_support::waitFor([&] { return updates("Weekend plans") == 1; }));
    EXPECT_EQ(events.lastChat()->copyMessages().size(), 1u) << "the skipped message is not in the chat";
}

TEST_F(SkypeEventSinkTest, AMenuClickHandsTheChatsOverUnforcedAndPassesACopyOfTheChatWithoutAnyRequest) {
    struct Row {
        std::string name;
        sim::MenuClick click;
        std::string event;
        size_t messages;
    };
    const std::vector<Row> rows{
        {"known chat", {"m1", {"bob"}, sim::MenuContext::Chat, bobChat}, "menu m1 bob Weekend plans", 1},
        {"unknown chat", {"m2", {"carol"}, sim::MenuContext::Chat, "#nobody"}, "menu m2 carol ", 0},
        {"no user", {"m3", {}, sim::MenuContext::Tools, ""}, "menu m3  ", 0},
    };
    sendStatus(42, sim::MessageStatus::Read);
    ASSERT_TRUE(testing_support::waitFor([&] { return updates("Weekend plans") == 1; }));
    const auto known = events.lastChat();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto handedOver = updates("Weekend plans");
        const auto requests = skype.received().size();
        skype.sendMenuClick(row.click);
        ASSERT_TRUE(testing_support::waitFor([&] { return events.count(row.event) == 1; }))
            << testing::PrintToString(events.events());
        EXPECT_EQ(updates("Weekend plans"), handedOver + 1);
        EXPECT_EQ(events.count("chat update Weekend plans closed"), 0) << "a forced chat skips the notes";
        EXPECT_EQ(skype.received().size(), requests);
        const auto passed = events.lastChat();
        EXPECT_NE(passed, known);
        EXPECT_EQ(passed->copyMessages().size(), row.messages);
    }
}

// Storage empties the chat it shares with the sink once it has stored it. A click on that chat still
// passes the messages stored, so that the dialog shows the chat and the user's save replaces the mail; the
// next message then starts the chat's next part.
TEST_F(SkypeEventSinkTest, AMenuClickOnAStoredChatPassesTheMessagesStorageTook) {
    sendStatus(42, sim::MessageStatus::Read);
    ASSERT_TRUE(testing_support::waitFor([&] { return updates("Weekend plans") == 1; }));
    const auto shared = events.lastChat();
    const auto stored = shared->copyMessages();
    shared->clearMessages();

    skype.sendMenuClick({"m1", {"bob"}, sim::MenuContext::Chat, bobChat});
    ASSERT_TRUE(testing_support::waitFor([&] { return events.count("menu m1 bob Weekend plans") == 1; }));
    EXPECT_EQ(events.lastChat()->copyMessages(), stored);
    EXPECT_TRUE(shared->isEmpty()) << "what storage holds stays as storage left it";

    sendStatus(43, sim::MessageStatus::Sent);
    ASSERT_TRUE(testing_support::waitFor([&] { return updates("Weekend plans") == 3; }));
    skype.sendMenuClick({"m2", {"bob"}, sim::MenuContext::Chat, bobChat});
    ASSERT_TRUE(testing_support::waitFor([&] { return events.count("menu m2 bob Weekend plans") == 1; }));
    const auto next = events.lastChat()->copyMessages();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0]->text, "Hi Bob");
}

} // namespace
