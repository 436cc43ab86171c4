#include "core/ChatSync.h"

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
using core_testing::text;

// The server's view of chats and calls as "chats N", "call" and "ack" steps.
std::vector<std::string> steps(const CoreRig& rig) {
    std::vector<std::string> steps;
    for (const std::string& entry : rig.server.entries()) {
        if (entry.starts_with("save chats "))
            steps.push_back("chats " + entry.substr(11));
        else if (entry.starts_with("save recording "))
            steps.push_back("call");
        else if (entry.starts_with("ack chat ") || entry.starts_with("ack call "))
            steps.push_back("ack");
    }
    return steps;
}

TEST(ChatSyncTest, SavesOneChatAtATimeAndMovesTheBookmarkWithEach) {
    CoreRig rig;
    rig.script.chats = {sampleChat(at(30)), sampleChat(at(10)), sampleChat(at(20))};
    rig.settings().setBisync(true);
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.waitForBackSyncFrom({}));

    EXPECT_EQ(steps(rig), (std::vector<std::string>{"chats 1", "ack", "chats 1", "ack", "chats 1", "ack"}));
    EXPECT_EQ(rig.progress(), (std::vector<int>{0, 100, 0, 33, 66, 100, 100}));
    EXPECT_TRUE(rig.waitOnDisk(keys::historySection, keys::bookmark, text(at(30))));
    for (const std::string& line :
         {"[N] [core] start chat synchronization: 3 chats after " + text({}) + "...",
          "[I] [core] saving chats, count: 1, from: " + text(at(10)) + ", to: " + text(at(10)) + "...",
          std::string("[I] [core] chats saved"), std::string("[N] [core] chat history synchronization done"),
          std::string("[N] [core] waiting for new chats/calls...")})
        EXPECT_TRUE(rig.logged(line)) << line;
}

// A source whose count promises more than it delivers ends the synchronisation where it stands; the calls
// check follows, and may pass through the call synchronisation straight into live tracking within the
// same event.
TEST(ChatSyncTest, EndsWhenTheSourceHasNoMoreChatsAndRunsTheCallsCheck) {
    struct Row {
        const char* name;
        bool oneChat;
        bool callCountOnly;
        bool oneCall;
        std::vector<std::string> steps;
        std::vector<std::string> started;
    };
    const Row rows[] = {
        {"no chats, no calls", false, false, false, {}, {"chat"}},
        {"no chats, a call", false, false, true, {"call", "ack"}, {"chat", "call"}},
        {"no chats, calls counted but none", false, true, false, {}, {"chat", "call"}},
        {"a chat, calls counted but none", true, true, false, {"chats 1", "ack"}, {"chat", "call"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CoreRig rig;
        if (row.oneChat)
            rig.script.chats = {sampleChat(at(10))};
        rig.script.chatCount = 2;
        if (row.callCountOnly)
            rig.script.callCount = 1;
        if (row.oneCall)
            rig.script.calls = {sampleCall(at(20))};
        ASSERT_TRUE(rig.start());
        ASSERT_TRUE(rig.waitForLog("chat history synchronization done"));
        ASSERT_TRUE(rig.waitForLog("[N] [core] waiting for new chats/calls..."));
        ASSERT_TRUE(rig.tracksLive(at(100)));
        EXPECT_EQ(steps(rig), row.steps);
        EXPECT_TRUE(rig.logged("start chat synchronization: 2 chats after "));
        EXPECT_EQ(rig.logged("start call synchronization: "), row.started.size() == 2);
    }
}

} // namespace
} // namespace core
