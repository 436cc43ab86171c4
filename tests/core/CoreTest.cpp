#include "core/Core.h"

#include "core/CoreEvents.h"
#include "tests/core/CoreRig.h"
#include "tests/core/CoreSamples.h"
#include "tests/core/StderrLog.h"

#include <gmock/gmock.h>

#include <chrono>

namespace core {
namespace {

using core_testing::at;
using core_testing::CoreRig;
using core_testing::LoginAnswer;
using core_testing::sampleCall;
using core_testing::sampleChat;
using core_testing::sampleMessage;
using core_testing::ServerKind;
using testing::ElementsAre;

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

TEST(CoreTest, RunsLogsInOnStartAndLeavesTheComponentsWhenStopped) {
    CoreRig rig;
    ASSERT_TRUE(rig.start());
    EXPECT_EQ(rig.core().name(), "noname");
    ASSERT_TRUE(rig.waitForLog("[N] [core] waiting for new chats/calls..."));
    EXPECT_TRUE(rig.logged("[N] [core] Kestrin core started"));
    EXPECT_TRUE(rig.logged("[I] [core] Core::run() enter"));
    EXPECT_EQ(rig.server.entries().front(), "login");

    ASSERT_TRUE(rig.core().stop());
    EXPECT_TRUE(rig.logged("[I] [core] Core::run() exit"));
    EXPECT_TRUE(rig.logged("[N] [core] Kestrin core finished"));
    // No longer the hook's handler: nothing holds on to a new message.
    MessagePtr message = sampleMessage(at(1));
    const std::weak_ptr<Message> watched = message;
    rig.plugin().hook().newMessage(message);
    message.reset();
    EXPECT_TRUE(watched.expired());
}

TEST(CoreTest, StopRequestOnAnEmptyQueueEndsTheLoopWithoutHandlingAnything) {
    CoreRig rig;
    rig.loginAnswer = LoginAnswer::Silent;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(CoreRig::waitForEntry(rig.server, "login"));
    ASSERT_TRUE(rig.core().stop());
    EXPECT_FALSE(rig.core().isRunning());
    EXPECT_TRUE(rig.logged("[I] [core] Core::run() exit"));
    EXPECT_THAT(rig.gui.entries(), ElementsAre("refresh"));
}

TEST(CoreTest, DeletingACoreWithQueuedEventsReleasesTheirRecords) {
    struct Row {
        const char* name;
        bool runFirst;
    };
    for (const Row& row : {Row{"never started", false}, Row{"started and stopped", true}}) {
        SCOPED_TRACE(row.name);
        CoreRig rig;
        rig.loginAnswer = LoginAnswer::Silent;
        (void)rig.settings();
        auto core = std::make_unique<Core>(rig.plugin());
        if (row.runFirst) {
            ASSERT_TRUE(core->start());
            ASSERT_TRUE(core->stop());
        }
        MessagePtr message = sampleMessage(at(1));
        ChatPtr chat = sampleChat(at(2));
        CallRecordPtr call = sampleCall(at(3));
        const std::weak_ptr<Message> watchedMessage = message;
        const std::weak_ptr<Chat> watchedChat = chat;
        const std::weak_ptr<CallRecord> watchedCall = call;
        core->onNewMessage(message);
        core->onSaveMessageAck(message);
        core->onSyncMessages({message});
        core->onChatUpdate(chat, true);
        core->onSaveChatAck(chat);
        core->onSaveRecording(call);
        core->onSaveCallAck(call);
        message.reset();
        chat.reset();
        call.reset();
        EXPECT_FALSE(watchedMessage.expired());

        core.reset();
        EXPECT_TRUE(watchedMessage.expired());
        EXPECT_TRUE(watchedChat.expired());
        EXPECT_TRUE(watchedCall.expired());
    }
}

// Waiting for the login result, the core answers nothing but the result: ticks, live activity and stray
// acknowledgements pass without a trace.
TEST(CoreTest, IdleDropsTicksLiveActivityAndAcknowledgements) {
    CoreRig rig;
    rig.loginAnswer = LoginAnswer::Silent;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(CoreRig::waitForEntry(rig.server, "login"));
    Core& core = rig.core();
    for (int tick = 0; tick < 3; ++tick)
        core.post(std::make_unique<TimerTickEvent>());
    core.onNewMessage(sampleMessage(at(1)));
    core.onChatUpdate(sampleChat(at(2)), true);
    core.onSaveRecording(sampleCall(at(3)));
    core.onSaveMessageAck(sampleMessage(at(4)));
    core.onSaveChatAck(sampleChat(at(5)));
    core.onSaveCallAck(sampleCall(at(6)));
    core.onSyncMessages({sampleMessage(at(7))});
    core.onLoginNac("stop here");

    ASSERT_TRUE(CoreRig::waitForEntry(rig.gui, "login failed: stop here"));
    EXPECT_THAT(rig.server.entries(), ElementsAre("login"));
    EXPECT_THAT(rig.gui.entries(), ElementsAre("refresh", "refresh", "login failed: stop here"));
    EXPECT_TRUE(rig.history.entries().empty());
    EXPECT_TRUE(rig.settings().getBookmark().isZero());
    EXPECT_TRUE(rig.settings().getCallBookmark().isZero());
}

// After a full re-login the acknowledgements of the new server reach the core.
TEST(CoreTest, ReloginRegistersWithAReplacedServerWhenFull) {
    struct Row {
        const char* name;
        bool full;
        std::vector<std::string> serverCalls;
    };
    for (const Row& row :
         {Row{"full", true, {"login", "logout", "login"}}, Row{"plain", false, {"login", "login"}}}) {
        SCOPED_TRACE(row.name);
        CoreRig rig;
        ASSERT_TRUE(rig.start());
        ASSERT_TRUE(rig.waitForLog("waiting for new chats/calls..."));
        if (row.full)
            rig.replaceServer();
        rig.plugin().relogin(row.full);
        ASSERT_TRUE(testing_support::waitFor(
            [&] { return occurrences(rig.log.text(), "waiting for new chats/calls...") == 2; }));
        EXPECT_EQ(rig.server.startingWith("log"), row.serverCalls);

        rig.plugin().hook().newMessage(sampleMessage(at(1)));
        ASSERT_TRUE(testing_support::waitFor([&] { return rig.settings().getBookmark() == at(1); }));
    }
}

TEST(CoreTest, StartFailsWhenAComponentTheCoreRegistersWithIsMissing) {
    CoreRig rig;
    rig.withHook = false;
    EXPECT_FALSE(rig.start());
    EXPECT_EQ(rig.plugin().status().text, "Couldn't start the core");
    EXPECT_TRUE(rig.logged("[E] [core] Core::onInitialize() exception: not implemented"));
    EXPECT_TRUE(rig.server.entries().empty());
}

TEST(CoreDeathTest, AnExceptionWhileHandlingAnEventEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CoreRig rig;
            rig.withGui = false;
            rig.serverKind = ServerKind::Null;
            core_testing::logToStderr();
            (void)rig.start();
            (void)testing_support::waitFor([] { return false; }, std::chrono::seconds(10));
        },
        testing::ExitedWithCode(1),
        "Core::onMessage\\(\\) exception on handling event: 1.*fatalError\\(\\) 'Core::run\\(\\) exception: "
        "not "
        "implemented'");
}

} // namespace
} // namespace core
