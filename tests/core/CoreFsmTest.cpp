#include "core/CoreFsm.h"

#include "core/CoreEvents.h"
#include "core/SettingsKeys.h"
#include "tests/core/CoreRig.h"
#include "tests/core/CoreSamples.h"
#include "tests/support/thread_wake_ups.h"

#include <gmock/gmock.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <regex>

namespace core {
namespace {

namespace keys = settings_keys;
using core_testing::at;
using core_testing::CoreRig;
using core_testing::HistoryScript;
using core_testing::LoginAnswer;
using core_testing::sampleCall;
using core_testing::sampleChat;
using core_testing::sampleContact;
using core_testing::sampleMessage;
using core_testing::ServerKind;
using core_testing::text;
using testing::ElementsAre;
using testing::HasSubstr;

enum Pending : unsigned { profiles = 1, contacts = 2, messages = 4, chats = 8, calls = 16 };

HistoryScript scriptWith(unsigned pending) {
    HistoryScript script;
    if (pending & profiles)
        script.profiles = {sampleContact("me")};
    if (pending & contacts)
        script.contacts = {sampleContact("bob")};
    if (pending & messages)
        script.messages = {sampleMessage(at(1))};
    if (pending & chats)
        script.chats = {sampleChat(at(2))};
    if (pending & calls)
        script.calls = {sampleCall(at(3))};
    return script;
}

// The synchronisations started, in order, by the kind named in their start line.
std::vector<std::string> startedSyncs(const std::string& log) {
    static const std::regex startLine("start (\\w+) synchronization: ");
    std::vector<std::string> started;
    for (std::sregex_iterator match(log.begin(), log.end(), startLine), end; match != end; ++match)
        started.push_back((*match)[1]);
    return started;
}

TEST(CoreFsmTest, LoginAcknowledgementEntersTheFirstSynchronisationWithWork) {
    struct Row {
        unsigned pending;
        std::vector<std::string> started;
    };
    const Row rows[] = {
        {profiles | contacts | messages | chats | calls, {"profile"}},
        {contacts | messages | chats | calls, {"contact"}},
        {messages | chats | calls, {"history"}},
        {chats | calls, {"chat"}},
        {calls, {"call"}},
        {0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pending);
        CoreRig rig;
        rig.script = scriptWith(row.pending);
        rig.holdAcks = true;
        ASSERT_TRUE(rig.start());
        if (row.started.empty())
            ASSERT_TRUE(rig.waitForLog("waiting for new chats/calls...") && rig.tracksLive(at(100)));
        else
            ASSERT_TRUE(rig.waitForLog("start " + row.started.front() + " synchronization"));
        EXPECT_EQ(startedSyncs(rig.log.text()), row.started);
        const auto shown = rig.gui.entries();
        ASSERT_GE(shown.size(), 4u);
        EXPECT_THAT(std::vector(shown.begin(), shown.begin() + 4),
                    ElementsAre("refresh", "refresh", "login succeeded", "progress 0"));
        EXPECT_EQ(rig.history.entries().front(), "open");
        if (row.started.empty())
            continue;

        // Synchronising, the core drops live activity; only the call synchronisation saves due chats.
        rig.core().onNewMessage(sampleMessage(at(100)));
        rig.core().onChatUpdate(sampleChat(at(101)), false);
        rig.core().onSaveRecording(sampleCall(at(102)));
        rig.plugin().relogin(false);
        ASSERT_TRUE(testing_support::waitFor([&] { return rig.server.count("login") == 2; }));
        EXPECT_EQ(rig.server.count("save message "), 0u);
        EXPECT_FALSE(rig.server.contains("save recording " + text(at(102))));
        EXPECT_EQ(rig.server.contains("save chat " + text(at(101))), row.started.front() == "call");
    }
}

// Each finished synchronisation runs only the checks that follow it: after profiles, contacts and
// history; after contacts, history; after history, none; after chats, calls; after calls, none.
TEST(CoreFsmTest, FinishedSynchronisationsRunOnlyTheirFollowingChecks) {
    struct Row {
        unsigned pending;
        std::vector<std::string> started;
    };
    const Row rows[] = {
        {profiles | contacts | messages | chats | calls, {"profile", "contact", "history"}},
        {profiles | chats | calls, {"profile"}},
        {contacts | chats, {"contact"}},
        {messages | chats | calls, {"history"}},
        {chats | calls, {"chat", "call"}},
        {chats, {"chat"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pending);
        CoreRig rig;
        rig.script = scriptWith(row.pending);
        rig.settings().setBisync(true);
        ASSERT_TRUE(rig.start());
        // Every way into live tracking starts back synchronisation.
        ASSERT_TRUE(rig.waitForBackSyncFrom({}));
        EXPECT_EQ(startedSyncs(rig.log.text()), row.started);
        EXPECT_TRUE(rig.tracksLive(at(100)));
    }
}

TEST(CoreFsmTest, RejectedLoginTellsTheGuiAndStaysLoggedOut) {
    struct Row {
        const char* serverText;
        const char* shown;
    };
    for (const Row& row :
         {Row{"", "Invalid user name or password"}, Row{"Web login required", "Web login required"}}) {
        SCOPED_TRACE(row.serverText);
        CoreRig rig;
        rig.loginAnswer = LoginAnswer::Nac;
        rig.nacText = row.serverText;
        ASSERT_TRUE(rig.start());
        ASSERT_TRUE(CoreRig::waitForEntry(rig.gui, std::string("login failed: ") + row.shown));
        EXPECT_THAT(rig.gui.entries(),
                    ElementsAre("refresh", "refresh", std::string("login failed: ") + row.shown));

        // Still logged out: a new message is dropped, a new result is taken.
        rig.plugin().hook().newMessage(sampleMessage(at(1)));
        rig.core().onLoginNac("again");
        ASSERT_TRUE(CoreRig::waitForEntry(rig.gui, "login failed: again"));
        EXPECT_EQ(rig.server.count("save"), 0u);
    }
}

TEST(CoreFsmTest, LiveMessagesAndChatsAreStoredAndMoveTheBookmarkOnDisk) {
    CoreRig rig;
    rig.serverKind = ServerKind::File;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.waitForLog("waiting for new chats/calls..."));

    rig.plugin().hook().newMessage(sampleMessage(at(10), "first words"));
    ASSERT_TRUE(rig.waitOnDisk(keys::historySection, keys::bookmark, text(at(10))));
    EXPECT_TRUE(rig.gui.contains("message saved " + text(at(10))));
    EXPECT_TRUE(rig.logged("[I] [core] saving message: " + text(at(10)) + "..."));
    EXPECT_TRUE(rig.logged("[I] [core] message saved: " + text(at(10))));

    rig.plugin().hook().chatUpdate(sampleChat(at(20)), true);
    ASSERT_TRUE(rig.waitOnDisk(keys::historySection, keys::bookmark, text(at(20))));
    EXPECT_TRUE(rig.logged("[I] [core] force saving chat: " + text(at(20)) + "..."));
    EXPECT_TRUE(rig.logged("[I] [core] chat saved: " + text(at(20))));

    EXPECT_THAT(core_testing::fileText(rig.outFile), HasSubstr("first words"));
    EXPECT_THAT(core_testing::fileText(rig.outFile), HasSubstr("Participants: "));
}

TEST(CoreFsmTest, BookmarksMoveOnlyOnAcknowledgementAndOnlyForward) {
    CoreRig rig;
    rig.holdAcks = true;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.waitForLog("waiting for new chats/calls..."));
    Core& core = rig.core();

    core.onChatUpdate(sampleChat(at(20)), false);
    core.onChatUpdate(sampleChat(at(10)), false);
    core.onSaveRecording(sampleCall(at(40)));
    core.onSaveRecording(sampleCall(at(30)));
    ASSERT_TRUE(CoreRig::waitForEntry(rig.server, "save recording " + text(at(30))));
    EXPECT_TRUE(rig.server.contains("save chat " + text(at(20))));
    EXPECT_TRUE(rig.settings().getBookmark().isZero());
    EXPECT_TRUE(rig.settings().getCallBookmark().isZero());

    rig.ackingServer().releaseAll();
    ASSERT_TRUE(rig.waitForLog("chat saved: " + text(at(10))));
    ASSERT_TRUE(testing_support::waitFor([&] { return rig.server.count("ack call") == 2; }));
    ASSERT_TRUE(rig.waitOnDisk(keys::historySection, keys::bookmark, text(at(20))));
    EXPECT_EQ(rig.settings().getBookmark(), at(20));
    ASSERT_TRUE(testing_support::waitFor([&] { return rig.settings().getCallBookmark() == at(40); }));
    // The later, older acknowledgement changes nothing.
    core.onSaveCallAck(sampleCall(at(35)));
    ASSERT_TRUE(rig.tracksLive(at(50)));
    EXPECT_EQ(rig.onDisk(keys::callHistorySection, keys::bookmark), text(at(40)));
}

TEST(CoreFsmTest, RecordingsGoToTheServerUnlessDeclinedOrSwitchedOff) {
    struct Row {
        const char* name;
        RecordingDecision decision;
        bool recordToServer;
        bool stored;
        const char* logText;
    };
    const Row rows[] = {
        {"stored", RecordingDecision::Store, true, true, nullptr},
        {"new", RecordingDecision::Undecided, true, true, nullptr},
        {"declined", RecordingDecision::Declined, true, false,
         "[D] [core] CoreState::saveRecording() recording to server declined for this call"},
        {"switched off", RecordingDecision::Undecided, false, false,
         "[D] [core] CoreState::saveRecording() recording calls to server disabled"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CoreRig rig;
        rig.holdAcks = true;
        rig.settings().setRecordToServer(row.recordToServer);
        ASSERT_TRUE(rig.start());
        ASSERT_TRUE(rig.waitForLog("waiting for new chats/calls..."));

        rig.plugin().hook().saveRecording(sampleCall(at(30), row.decision));
        ASSERT_TRUE(rig.tracksLive(at(50)));
        EXPECT_EQ(rig.server.count("save recording"), row.stored ? 1u : 0u);
        if (row.stored) {
            EXPECT_TRUE(rig.settings().getCallBookmark().isZero());
            rig.ackingServer().releaseAll();
        } else {
            EXPECT_TRUE(rig.logged(row.logText));
        }
        // The call bookmark is written at once.
        ASSERT_TRUE(rig.waitOnDisk(keys::callHistorySection, keys::bookmark, text(at(30))));
    }
}

TEST(CoreFsmTest, MutedMessagesAreStoredWithoutTextFromTheMuteTimeOn) {
    CoreRig rig;
    rig.now = at(60, 500);
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.waitForLog("waiting for new chats/calls..."));

    rig.plugin().setMute(true);
    for (const runtime::time& time : {at(60, 499), at(60, 500), at(61)})
        rig.plugin().hook().newMessage(sampleMessage(time));
    rig.plugin().setMute(false);
    rig.plugin().hook().newMessage(sampleMessage(at(62)));

    ASSERT_TRUE(testing_support::waitFor([&] { return rig.server.count("save message ") == 4; }));
    EXPECT_THAT(rig.server.startingWith("save message "),
                ElementsAre("save message " + text(at(60, 499)) + " 'hello'",
                            "save message " + text(at(60, 500)) + " ''",
                            "save message " + text(at(61)) + " ''",
                            "save message " + text(at(62)) + " 'hello'"));
    EXPECT_TRUE(rig.logged("[I] [core] message muted: " + text(at(60, 500))));
    EXPECT_FALSE(rig.logged("message muted: " + text(at(60, 499))));
}

TEST(CoreFsmTest, LogoutInLiveTrackingLogsOutOnceAndReturnsToIdle) {
    CoreRig rig;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.waitForLog("waiting for new chats/calls..."));

    rig.core().post(std::make_unique<LogoutEvent>());
    rig.plugin().hook().newMessage(sampleMessage(at(1)));
    rig.core().onLoginNac("logged out");
    ASSERT_TRUE(CoreRig::waitForEntry(rig.gui, "login failed: logged out"));
    EXPECT_THAT(rig.server.entries(), ElementsAre("login", "logout"));
    EXPECT_TRUE(rig.logged("[N] [core] logging out..."));
}

TEST(CoreFsmTest, BackSynchronisationWalksBackUntilTheBookmarkRepeats) {
    CoreRig rig;
    rig.settings().setBisync(true);
    rig.settings().setBisyncBookmark(at(0));
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.waitForBackSyncFrom(at(0)));
    EXPECT_TRUE(rig.logged("[N] [core] start back synchronization..."));

    rig.core().onSyncMessages({sampleMessage(at(5)), sampleMessage(at(7))});
    ASSERT_TRUE(rig.waitForBackSyncFrom(at(7)));
    EXPECT_TRUE(rig.history.contains("put messages 2"));
    EXPECT_EQ(rig.onDisk(keys::historySection, keys::bisyncBookmark), text(at(7)));
    EXPECT_TRUE(rig.logged("[I] [core] back sync messages, count: 2, from: " + text(at(5)) +
                           ", to: " + text(at(7)) + "..."));

    // While it runs, the timer does not start it again.
    for (int tick = 0; tick < 60; ++tick)
        rig.core().post(std::make_unique<TimerTickEvent>());
    rig.core().onSyncMessages({sampleMessage(at(7))});
    ASSERT_TRUE(rig.waitForLog("[N] [core] back synchronization finished"));
    EXPECT_EQ(rig.server.count("back sync"), 2u);
    EXPECT_EQ(rig.history.count("put messages"), 1u);

    // Finished, the next timer round starts it again from the bookmark.
    for (int tick = 0; tick < 60; ++tick)
        rig.core().post(std::make_unique<TimerTickEvent>());
    ASSERT_TRUE(
        testing_support::waitFor([&] { return rig.server.count("back sync 5 " + text(at(7))) == 2; }));
}

// Tracking live with nothing to do, the core's only timer is the back synchronisation's, sixty ticks away:
// the core sleeps rather than wake for every tick.
TEST(CoreFsmTest, ACoreTrackingLiveSleepsUntilItsTimerIsDue) {
    CoreRig rig;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.waitForLog("waiting for new chats/calls..."));
    const long before = testing_support::wakeUpsOf(rig.core().systemId());
    std::this_thread::sleep_for(std::chrono::milliseconds(3500)); // the window measured, not a wait
    EXPECT_LE(testing_support::wakeUpsOf(rig.core().systemId()) - before, 1)
        << "a core ticking every second wakes 3 times";
}

TEST(CoreFsmTest, BackSynchronisationTimerFiresEverySixtyTicks) {
    CoreRig rig;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.waitForLog("waiting for new chats/calls..."));
    rig.settings().setBisync(true);

    // The pool's own ticks add at most one within this test, so 58 stay below the period.
    for (int tick = 0; tick < 58; ++tick)
        rig.core().post(std::make_unique<TimerTickEvent>());
    ASSERT_TRUE(rig.tracksLive(at(1)));
    EXPECT_EQ(rig.server.count("back sync"), 0u);

    for (int tick = 0; tick < 2; ++tick)
        rig.core().post(std::make_unique<TimerTickEvent>());
    ASSERT_TRUE(rig.waitForBackSyncFrom({}));
    rig.core().onSyncMessages({});
    ASSERT_TRUE(rig.waitForLog("back synchronization finished"));
}

} // namespace
} // namespace core
