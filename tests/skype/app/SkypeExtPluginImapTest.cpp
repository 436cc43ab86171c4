#include "skype/app/SkypeExtPlugin.h"

#include "tests/skype/EngineWithClient.h"
#include "tests/skype/app/SkypeExtPluginImapRig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using testing::AllOf;
using testing::HasSubstr;
using testing_support::waitFor;

namespace {

using core::StatusCode;
using namespace std::chrono_literals;

constexpr const char* bobChat = "#me/$bob;1";
constexpr int64_t base = 1700000000;
using skype_testing::bobCall;

void users(sim::SkypeState& state) {
    state.addUser({"me", "Me Myself"});
    state.addUser({"bob", "Bob Builder"});
    state.addUser({"carol", "Carol Café"});
    state.addUser({"dave", "Dave Diver"});
    state.setCurrentUser("me");
}

void message(sim::SkypeState& state, int32_t id, const std::string& chat, const std::string& from,
             const std::string& fromName, int64_t time, const std::string& body) {
    const bool mine = from == "me";
    state.addMessage({id, chat, from, fromName, body, time,
                      mine ? sim::MessageStatus::Sent : sim::MessageStatus::Read, sim::MessageType::Said});
}

// Three past chats: one with Bob under a topic, one with Carol, and a group chat with both of them.
void pastChats(sim::SkypeState& state) {
    users(state);
    state.addChat({bobChat, base, "Plans", false, {"me", "bob"}, {"bob", "me"}, {}});
    message(state, 1001, bobChat, "bob", "Bob Builder", base + 100, "Lunch at noon?");
    message(state, 1002, bobChat, "me", "Me Myself", base + 160, "Sure");
    state.addChat({"#me/$carol;2", base + 1000, "", false, {"me", "carol"}, {"carol"}, {}});
    message(state, 2001, "#me/$carol;2", "carol", "Carol Café", base + 1000, "Photos are up");
    state.addChat({"#me/$dave;3", base + 2000, "Trip", false, {"me", "carol", "dave"}, {"dave"}, {}});
    message(state, 3001, "#me/$dave;3", "dave", "Dave Diver", base + 2000, "Tickets booked");
}
constexpr int64_t lastPastChat = base + 2000;

void callWithBob(sim::SkypeState& state) {
    users(state);
    state.addChat({bobChat, base, "Plans", false, {"me", "bob"}, {"bob"}, {}});
    state.addCall(skype_testing::ringingCallWithBob());
}

std::string contentOf(const std::filesystem::path& file) {
    std::ifstream input(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
}

class SkypeExtPluginImapTest : public skype_testing::SkypeExtPluginImapRig {
protected:
    // Each past chat once, in the order of its first message.
    void expectPastChatsStoredOnce() {
        const auto stored = mails("Skype chats");
        ASSERT_EQ(stored.size(), 3u);
        const struct {
            const char* subject;
            const char* from;
            std::vector<const char*> inHtml;
        } expected[] = {
            {"Skype chat: Plans",
             "Bob Builder <bob@skype.invalid>",
             {"Bob Builder", "Lunch at noon?", "Sure"}},
            {"Skype chat", "Carol Café <carol@skype.invalid>", {"Carol Café", "Photos are up"}},
            {"Skype group chat: Trip",
             "Carol Café <carol@skype.invalid>",
             {"Carol Café", "Dave Diver", "Tickets booked"}},
        };
        for (size_t index = 0; index < stored.size(); ++index) {
            SCOPED_TRACE(expected[index].subject);
            EXPECT_EQ(stored[index].subject, expected[index].subject);
            EXPECT_EQ(stored[index].from, expected[index].from);
            EXPECT_EQ(stored[index].to, user + "@" + dovecot->host());
            for (const char* text : expected[index].inHtml)
                EXPECT_THAT(stored[index].html, HasSubstr(text));
        }
    }
};

TEST_F(SkypeExtPluginImapTest, PastChatsAreExportedIntoTheChatsFolderOnce) {
    useMailbox();
    startPlugin();
    EXPECT_EQ(plugin->getStatus().server, (core::ComponentStatus{StatusCode::LoggedIn, "Idle"}));
    connectClient(pastChats);
    EXPECT_EQ(chatBookmark(), lastPastChat);
    expectPastChatsStoredOnce();
}

// The export of Carol's chat is held up until the server is gone, so that Bob's chat is acknowledged and
// Carol's fails.
TEST_F(SkypeExtPluginImapTest, AServerLostDuringTheExportGetsEveryChatOnceAfterItReturns) {
    useMailbox();
    startPlugin();
    auto& client = attachClient(pastChats, {{"GET CHATMESSAGE 2001 BODY", sim::FaultKind::Delay, 5s, {}, 1}});
    ASSERT_TRUE(waitFor([&] {
        return chatBookmark() == base + 100 && client.findReceived("GET CHATMESSAGE 2001 BODY").has_value();
    }));
    dovecot->stop();
    ASSERT_TRUE(waitFor([&] { return plugin->getStatus().server.code == StatusCode::CommunicationError; }));
    EXPECT_EQ(chatBookmark(), base + 100) << "Carol's chat was not acknowledged";

    dovecot->start();
    // The mailbox reconnects on its own; its delay grows with each failure before the attempt.
    EXPECT_TRUE(waitFor([&] { return chatBookmark() == lastPastChat; }, 70s));
    waitForSynchronisations(1);
    expectPastChatsStoredOnce();
}

TEST_F(SkypeExtPluginImapTest, ALiveChatIsStoredOnceTheUserSavesActiveChats) {
    useMailbox();
    startPlugin();
    auto& client = connectClient([](sim::SkypeState& state) {
        users(state);
        state.addChat({bobChat, base, "Plans", false, {"me", "bob"}, {"bob", "me"}, {}});
    });
    client.updateState([](sim::SkypeState& state) {
        message(state, 101, bobChat, "bob", "Bob Builder", base + 100, "Hello there");
        message(state, 102, bobChat, "me", "Me Myself", base + 200, "Hi Bob");
    });
    client.sendChatMessageStatus(101, sim::MessageStatus::Read);
    client.sendChatMessageStatus(102, sim::MessageStatus::Sent);
    client.sendChatWindow(bobChat, false);
    ASSERT_TRUE(waitFor([&] { return log.countMentioning("I force saving chat: ") == 1; }));

    // The core hands the chat over just after it logs it, so the first request may come a moment early.
    ASSERT_TRUE(waitFor([&] {
        plugin->server().flush();
        return waitFor([&] { return chatBookmark() == base + 200; }, 500ms);
    }));
    const auto stored = mails("Skype chats");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].subject, "Skype chat: Plans");
    EXPECT_THAT(stored[0].html, AllOf(HasSubstr("Hello there"), HasSubstr("Hi Bob")));
}

TEST_F(SkypeExtPluginImapTest, ARecordedCallToStoreArrivesWithItsRecordingAttached) {
    useMailbox();
    tray.decision = core::RecordingDecision::Store;
    startPlugin();
    auto& client = connectClient(callWithBob);
    client.sendCallStatus(bobCall, sim::CallStatus::InProgress);
    ASSERT_TRUE(waitFor([&] { return log.contains("I call 8 started"); }));
    plugin->startRecording();
    ASSERT_TRUE(waitFor([&] {
        const auto stats = client.audioStats(bobCall, sim::AudioChannelKind::Output);
        return stats && stats->bytesSent >= 32000;
    }));
    client.sendCallStatus(bobCall, sim::CallStatus::Finished);
    ASSERT_TRUE(waitFor([&] { return tray.count("call recorded") == 1; }));
    const auto call = tray.calls().at(0);
    ASSERT_EQ(call->recordingFiles.size(), 1u);

    ASSERT_TRUE(waitFor([&] { return plugin->properties().getCallBookmark() == call->startTime; }));
    const auto stored = mails("Skype calls");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_THAT(stored[0].subject, testing::StartsWith("Skype call"));
    EXPECT_EQ(stored[0].from, "Bob Builder <bob@skype.invalid>");
    ASSERT_EQ(stored[0].attachments.size(), 1u);
    EXPECT_EQ(stored[0].attachments[0].first, "audio/mpeg");
    const std::string recorded = contentOf(call->recordingFiles[0]);
    EXPECT_FALSE(recorded.empty());
    EXPECT_TRUE(stored[0].attachments[0].second == recorded) << "the attachment differs from the MP3 file";
}

} // namespace
