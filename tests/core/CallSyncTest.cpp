#include "core/CallSync.h"

#include "core/SettingsKeys.h"
#include "tests/core/CoreRig.h"
#include "tests/core/CoreSamples.h"

#include <gmock/gmock.h>

namespace core {
namespace {

namespace keys = settings_keys;
using core_testing::at;
using core_testing::CoreRig;
using core_testing::sampleCall;
using core_testing::sampleChat;
using core_testing::sampleMessage;
using core_testing::text;
using Decision = RecordingDecision;

TEST(CallSyncTest, SavesOneCallAtATimeAndWritesTheCallBookmarkWithEach) {
    CoreRig rig;
    rig.script.calls = {sampleCall(at(20)), sampleCall(at(10)), sampleCall(at(30))};
    rig.holdAcks = true;
    rig.settings().setBisync(true);
    ASSERT_TRUE(rig.start());
    for (const int seconds : {10, 20, 30}) {
        ASSERT_TRUE(CoreRig::waitForEntry(rig.server, "save recording " + text(at(seconds))));
        EXPECT_EQ(rig.server.count("save recording"), static_cast<size_t>(seconds / 10));
        EXPECT_EQ(rig.onDisk(keys::callHistorySection, keys::bookmark),
                  seconds == 10 ? "" : text(at(seconds - 10)));
        rig.ackingServer().release(1);
    }
    ASSERT_TRUE(rig.waitForBackSyncFrom({}));
    EXPECT_EQ(rig.onDisk(keys::callHistorySection, keys::bookmark), text(at(30)));
    EXPECT_EQ(rig.progress(), (std::vector<int>{0, 100, 0, 33, 66, 100}));
    for (const std::string& line :
         {"[N] [core] start call synchronization: 3 calls after " + text({}) + "...",
          std::string("[I] [core] call saved"), std::string("[N] [core] call history synchronization done"),
          std::string("[N] [core] waiting for new chats/calls...")})
        EXPECT_TRUE(rig.logged(line)) << line;
}

// A call the server never sees gets no acknowledgement; it counts as saved at once, so the
// synchronisation goes on to the next call.
TEST(CallSyncTest, CallsKeptFromTheServerCountAsSavedAtOnce) {
    struct Row {
        const char* name;
        std::vector<Decision> decisions;
        std::vector<std::string> stored;
    };
    const Row rows[] = {
        {"one declined", {Decision::Undecided, Decision::Declined, Decision::Undecided}, {"10", "30"}},
        {"first declined", {Decision::Declined, Decision::Undecided, Decision::Undecided}, {"20", "30"}},
        {"all declined", {Decision::Declined, Decision::Declined, Decision::Declined}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CoreRig rig;
        for (size_t index = 0; index < row.decisions.size(); ++index)
            rig.script.calls.push_back(
                sampleCall(at(10 * static_cast<int>(index + 1)), row.decisions[index]));
        ASSERT_TRUE(rig.start());
        ASSERT_TRUE(rig.waitForLog("call history synchronization done"));
        ASSERT_TRUE(rig.tracksLive(at(100)));
        std::vector<std::string> stored;
        for (const std::string& seconds : row.stored)
            stored.push_back("save recording " + text(at(std::stoi(seconds))));
        EXPECT_EQ(rig.server.startingWith("save recording"), stored);
        EXPECT_EQ(rig.onDisk(keys::callHistorySection, keys::bookmark), text(at(30)));
        EXPECT_EQ(rig.progress(), (std::vector<int>{0, 100, 0, 33, 66, 100}));
    }
}

TEST(CallSyncTest, RecordingSwitchedOffDuringTheSynchronisationDoesNotStallIt) {
    CoreRig rig;
    rig.script.calls = {sampleCall(at(10)), sampleCall(at(20)), sampleCall(at(30))};
    rig.holdAcks = true;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(CoreRig::waitForEntry(rig.server, "save recording " + text(at(10))));
    rig.settings().setRecordToServer(false);
    rig.ackingServer().releaseAll();
    ASSERT_TRUE(rig.waitForLog("call history synchronization done"));
    EXPECT_EQ(rig.server.count("save recording"), 1u);
    EXPECT_EQ(rig.onDisk(keys::callHistorySection, keys::bookmark), text(at(30)));
    EXPECT_TRUE(rig.logged("[D] [core] CoreState::saveRecording() recording calls to server disabled"));
}

TEST(CallSyncTest, IsNeverEnteredWhileRecordingsStayOffTheServer) {
    CoreRig rig;
    rig.script.calls = {sampleCall(at(10))};
    rig.settings().setRecordToServer(false);
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.waitForLog("waiting for new chats/calls..."));
    ASSERT_TRUE(rig.tracksLive(at(100)));
    EXPECT_FALSE(rig.logged("start call synchronization"));
    EXPECT_EQ(rig.server.count("save recording"), 0u);
    EXPECT_TRUE(rig.settings().getCallBookmark().isZero());
}

TEST(CallSyncTest, KeepsSavingChatsButDropsOtherLiveActivity) {
    CoreRig rig;
    rig.script.calls = {sampleCall(at(10))};
    rig.holdAcks = true;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(CoreRig::waitForEntry(rig.server, "save recording " + text(at(10))));

    rig.core().onNewMessage(sampleMessage(at(40)));
    rig.core().onSaveRecording(sampleCall(at(45)));
    rig.core().onChatUpdate(sampleChat(at(50)), false);
    ASSERT_TRUE(CoreRig::waitForEntry(rig.server, "save chat " + text(at(50))));
    rig.ackingServer().releaseAll();
    ASSERT_TRUE(rig.waitForLog("[I] [core] chat saved: " + text(at(50))));
    ASSERT_TRUE(rig.waitForLog("call history synchronization done"));
    EXPECT_EQ(rig.settings().getBookmark(), at(50));
    EXPECT_EQ(rig.server.count("save message "), 0u);
    EXPECT_EQ(rig.server.count("save recording"), 1u);
}

} // namespace
} // namespace core
