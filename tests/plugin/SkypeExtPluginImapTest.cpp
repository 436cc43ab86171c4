#include "plugin/SkypeExtPlugin.h"

#include "core/DurationText.h"
#include "plugin/RecordingDetails.h"
#include "tests/plugin/PluginSamples.h"
#include "tests/plugin/SkypeExtPluginImapRig.h"
#include "tests/skype/EngineWithClient.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using testing::AllOf;
using testing::HasSubstr;
using testing_support::waitFor;

namespace {

using core::StatusCode;
using namespace std::chrono_literals;
using namespace skype_testing::samples;

class SkypeExtPluginImapTest : public skype_testing::SkypeExtPluginImapRig {
protected:
    // The mailbox back and the program started again with Skype attached; true once the call that waited
    // while the mailbox was away is stored.
    [[nodiscard]] bool startAgainAndStoreTheWaitingCall(const core::CallRecordPtr& call) {
        dovecot->start();
        clients.clear();
        startPlugin();
        (void)attachClient(users);
        return waitFor(
            [&] { return plugin->properties().getCallBookmark().seconds() == call->startTime.seconds(); });
    }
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
        return chatBookmark() == bobChatTime && client.findReceived("GET CHATMESSAGE 2001 BODY").has_value();
    }));
    dovecot->stop();
    ASSERT_TRUE(waitFor([&] { return plugin->getStatus().server.code == StatusCode::CommunicationError; }));
    EXPECT_EQ(chatBookmark(), bobChatTime) << "Carol's chat was not acknowledged";

    dovecot->start();
    // The mailbox reconnects on its own; its delay grows with each failure before the attempt.
    EXPECT_TRUE(waitFor([&] { return chatBookmark() == lastPastChat; }, 70s));
    waitForSynchronisations(1);
    expectPastChatsStoredOnce();
}

TEST_F(SkypeExtPluginImapTest, ALiveChatIsStoredOnceTheUserClosesItsWindow) {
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

    // Closing the chat window stores the chat without waiting for the quiet period.
    ASSERT_TRUE(waitFor([&] { return chatBookmark() == base + 200; }));
    const auto stored = mails("Skype chats");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].subject, "Skype chat: Plans");
    EXPECT_THAT(stored[0].html, AllOf(HasSubstr("Hello there"), HasSubstr("Hi Bob")));
}

// "Save/Forward this chat" as the tray window carries it out: the click hands over the chat as it stands,
// with its messages also when the mailbox holds it already, and the user's save is then the one mail of
// the chat, with their notes and star.
TEST_F(SkypeExtPluginImapTest, SaveForwardThisChatStoresTheUsersChoiceAsTheOneMailOfTheChat) {
    const struct {
        const char* name;
        bool closedBefore; // the chat window was closed, which stores the chat at once
    } rows[] = {{"waiting for the quiet period", false}, {"stored when its window closed", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        user = std::string("chosen-") + (row.closedBefore ? "closed" : "waiting");
        dovecot->addUser(user, password);
        useMailbox();
        startPlugin();
        auto& client = connectClient([](sim::SkypeState& state) {
            users(state);
            state.addChat({bobChat, base, "Plans", false, {"me", "bob"}, {"bob", "me"}, {}});
            message(state, 101, bobChat, "bob", "Bob Builder", base + 100, "Cake on Saturday?");
            message(state, 102, bobChat, "me", "Me Myself", base + 200, "Yes please");
        });
        const long handedOver = log.countMentioning("saving chat: ");
        client.sendChatMessageStatus(101, sim::MessageStatus::Read);
        client.sendChatMessageStatus(102, sim::MessageStatus::Sent);
        ASSERT_TRUE(waitFor([&] { return log.countMentioning("saving chat: ") == handedOver + 2; }));
        if (row.closedBefore) {
            client.sendChatWindow(bobChat, false);
            ASSERT_TRUE(waitFor([&] { return mails("Skype chats").size() == 1; }));
        }

        const size_t clicks = tray.menuChats().size();
        client.sendMenuClick({"varnoltmenu4", {}, sim::MenuContext::Chat, bobChat});
        ASSERT_TRUE(waitFor([&] { return tray.menuChats().size() == clicks + 1; }));
        const core::ChatPtr chat = tray.menuChats().back();
        EXPECT_EQ(chat->copyMessages().size(), 2u);
        EXPECT_EQ(chat->firstMessageTime().seconds(), base + 100) << "the dialog's start";
        EXPECT_EQ(chat->durationText(), core::durationText(runtime::time_span(100, 0)));

        chat->setNotes(L"Bring the cake");
        chat->setFlagged(true);
        plugin->server().saveChosenChat(chat);
        ASSERT_TRUE(waitFor([&] {
            const auto stored = mails("Skype chats");
            return !stored.empty() && stored.back().html.find("Bring the cake") != std::string::npos;
        }));
        // What was still queued is found stored once it is due.
        plugin->server().flush();
        if (!row.closedBefore) {
            EXPECT_TRUE(waitFor([&] { return log.contains("I duplicated chat detected, pretend to save"); }));
        }
        const auto stored = mails("Skype chats");
        ASSERT_EQ(stored.size(), 1u) << "one mail of the chat";
        EXPECT_THAT(stored[0].html, AllOf(HasSubstr("Cake on Saturday?"), HasSubstr("Yes please")));
        EXPECT_THAT(stored[0].flags, HasSubstr("\\Flagged"));
        plugin.reset();
        clients.clear();
    }
}

// How a recorded call with Bob ends: Skype tells that it ended, or its client goes away in the middle.
struct CallEnd {
    std::string name;
    std::function<void(sim::SkypeSimulator&)> end;
};

class SkypeExtPluginImapCallTest : public SkypeExtPluginImapTest,
                                   public testing::WithParamInterface<CallEnd> {};

TEST_P(SkypeExtPluginImapCallTest, ARecordedCallArrivesWithItsRecordingAttached) {
    useMailbox();
    tray.decision = core::RecordingDecision::Store;
    startPlugin();
    auto& client = connectClient(callWithBob);
    recordCall(client, bobCall);
    GetParam().end(client);
    ASSERT_TRUE(waitFor([&] { return tray.count("call recorded") == 1; }));
    expectCallStored(tray.calls().at(0), "Bob Builder <bob@skype.invalid>");
}

INSTANTIATE_TEST_SUITE_P(Ends, SkypeExtPluginImapCallTest,
                         testing::Values(CallEnd{"Finished",
                                                 [](sim::SkypeSimulator& client) {
                                                     client.sendCallStatus(bobCall,
                                                                           sim::CallStatus::Finished);
                                                 }},
                                         CallEnd{"Failed",
                                                 [](sim::SkypeSimulator& client) {
                                                     client.sendCallStatus(bobCall, sim::CallStatus::Failed);
                                                 }},
                                         CallEnd{"SkypeLogsOut",
                                                 [](sim::SkypeSimulator& client) { client.logOut(); }}),
                         [](const testing::TestParamInfo<CallEnd>& info) { return info.param.name; });

// A partner known only by a name with a blank, while the mailbox is away: the recording waits in the
// temporary folder, is kept in the call folder at exit, and is stored at the next start.
TEST_F(SkypeExtPluginImapTest, ARecordingMadeWhileTheMailboxIsAwayIsStoredAtTheNextStart) {
    useMailbox("record_locally=false\n");
    tray.decision = core::RecordingDecision::Store;
    dovecot->stop();
    launchPlugin();
    auto& client = attachClient([](sim::SkypeState& state) {
        users(state);
        auto call = skype_testing::ringingCallWithBob();
        call.partnerHandle.clear();
        call.partnerDisplayName = "John Smith";
        state.addCall(call);
    });
    recordCall(client, bobCall);
    client.sendCallStatus(bobCall, sim::CallStatus::Finished);
    ASSERT_TRUE(waitFor([&] { return tray.count("call recorded") == 1; }));
    const auto call = tray.calls().at(0);
    ASSERT_EQ(call->recordingFiles.size(), 1u);
    const std::string recorded = contentOf(call->recordingFiles[0]);

    plugin->stop();
    const auto kept = callFolder / "me" / call->recordingFiles[0].filename();
    ASSERT_TRUE(std::filesystem::exists(kept)) << kept;
    EXPECT_EQ(contentOf(kept), recorded);

    // The file name tells the start to the second.
    ASSERT_TRUE(startAgainAndStoreTheWaitingCall(call));
    const auto stored = mails("Skype calls");
    ASSERT_EQ(stored.size(), 1u);
    ASSERT_EQ(stored[0].attachments.size(), 1u);
    EXPECT_TRUE(stored[0].attachments[0].second == contentOf(kept)) << "not the tagged file";
}

// What the call record knew, the partner's name, the direction and the user's notes, waits with the
// recording for the mailbox to return, and the mail is then the one a reachable mailbox would have got.
TEST_F(SkypeExtPluginImapTest, ARecordingStoredAfterAMailboxOutageKeepsTheNameTheTypeAndTheNotes) {
    useMailbox("record_locally=false\n");
    tray.decision = core::RecordingDecision::Store;
    tray.notes = L"Call back about the caf\u00e9";
    dovecot->stop();
    launchPlugin();
    auto& client = attachClient(callWithBob);
    recordCall(client, bobCall);
    client.sendCallStatus(bobCall, sim::CallStatus::Finished);
    ASSERT_TRUE(waitFor([&] { return tray.count("call recorded") == 1; }));
    const auto call = tray.calls().at(0);
    ASSERT_EQ(call->recordingFiles.size(), 1u);
    const auto details = skype::RecordingDetails::fileOf(call->recordingFiles[0]);
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(details); })) << details;
    EXPECT_EQ(std::filesystem::status(details).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    plugin->stop();
    const auto kept = callFolder / "me" / call->recordingFiles[0].filename();
    ASSERT_TRUE(std::filesystem::exists(kept)) << kept;
    EXPECT_TRUE(std::filesystem::exists(skype::RecordingDetails::fileOf(kept))) << "moved with the recording";

    ASSERT_TRUE(startAgainAndStoreTheWaitingCall(call));
    const auto stored = mails("Skype calls");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].from, "Bob Builder <bob@skype.invalid>");
    EXPECT_THAT(stored[0].html, AllOf(HasSubstr("Type: Outgoing"), HasSubstr("Call back about the café")));
    ASSERT_EQ(stored[0].attachments.size(), 1u);
    EXPECT_TRUE(stored[0].attachments[0].second == contentOf(kept));
}

} // namespace
