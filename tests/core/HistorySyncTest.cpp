#include "core/HistorySync.h"

#include "core/SettingsKeys.h"
#include "tests/core/CoreRig.h"
#include "tests/core/CoreSamples.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <set>

namespace core {
namespace {

namespace keys = settings_keys;
using core_testing::at;
using core_testing::CoreRig;
using core_testing::sampleMessages;
using core_testing::text;

// Every message acknowledged exactly once, all of them in the end.
void expectEachStoredOnce(const CoreRig& rig, size_t total) {
    const auto acks = rig.server.startingWith("ack message ");
    EXPECT_EQ(std::set(acks.begin(), acks.end()).size(), acks.size());
    EXPECT_EQ(acks.size(), total);
}

TEST(HistorySyncTest, SavesTheMessagesAfterTheBookmarkWithProgressThenTracksLive) {
    struct Row {
        const char* name;
        runtime::time bookmark;
        int count;
        std::vector<int> progress;
    };
    const Row rows[] = {
        {"from the start", {}, 3, {0, 50, 66, 83, 100}},
        {"after the first", at(1), 2, {0, 50, 75, 100}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CoreRig rig;
        rig.script.messages = sampleMessages(3);
        rig.settings().setBookmark(row.bookmark);
        rig.settings().setBisync(true);
        ASSERT_TRUE(rig.start());
        ASSERT_TRUE(rig.waitForBackSyncFrom({}));

        const int count = row.count;
        EXPECT_EQ(rig.progress(), row.progress);
        EXPECT_EQ(rig.server.startingWith("save messages"),
                  std::vector<std::string>{"save messages " + std::to_string(count)});
        EXPECT_TRUE(rig.waitOnDisk(keys::historySection, keys::bookmark, text(at(3))));
        for (const std::string& line : {"[N] [core] start history synchronization: " + std::to_string(count) +
                                            " messages after " + text(row.bookmark) + "...",
                                        "[I] [core] saving messages, count: " + std::to_string(count) +
                                            ", from: " + text(at(4 - count)) + ", to: " + text(at(3)) + "...",
                                        std::string("[I] [core] messages saved"),
                                        std::string("[N] [core] history synchronization done"),
                                        std::string("[N] [core] waiting for new messages...")})
            EXPECT_TRUE(rig.logged(line)) << line;
        EXPECT_EQ(rig.history.entries().back(), "reset");
    }
}

TEST(HistorySyncTest, SendsAtMost512AndTheNextBatchOnlyAfterTheLastAcknowledgement) {
    CoreRig rig;
    rig.script.messages = sampleMessages(600);
    rig.holdAcks = true;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(CoreRig::waitForEntry(rig.server, "save messages 512"));

    rig.ackingServer().release(511);
    ASSERT_TRUE(testing_support::waitFor([&] { return rig.settings().getBookmark() == at(511); }));
    rig.ackingServer().release(1);
    ASSERT_TRUE(CoreRig::waitForEntry(rig.server, "save messages 88"));
    const auto calls = rig.server.entries();
    const auto lastAck = std::find(calls.begin(), calls.end(), "ack message " + text(at(512)));
    const auto secondBatch = std::find(calls.begin(), calls.end(), "save messages 88");
    EXPECT_LT(lastAck, secondBatch);
    EXPECT_EQ(std::count(calls.begin(), secondBatch, "save messages 512"), 1);

    rig.ackingServer().releaseAll();
    ASSERT_TRUE(rig.waitForLog("history synchronization done"));
    expectEachStoredOnce(rig, 600);
    EXPECT_EQ(rig.progress().back(), 100);
}

// Whether the connection breaks or the program starts anew, the synchronisation goes on after the last
// acknowledged message and stores nothing twice.
TEST(HistorySyncTest, ResumesFromTheBookmarkAfterADisconnectionOrARestart) {
    struct Row {
        const char* name;
        bool restart;
    };
    for (const Row& row : {Row{"disconnection", false}, Row{"restart", true}}) {
        SCOPED_TRACE(row.name);
        CoreRig rig;
        rig.script.messages = sampleMessages(600);
        rig.holdAcks = true;
        ASSERT_TRUE(rig.start());
        ASSERT_TRUE(CoreRig::waitForEntry(rig.server, "save messages 512"));
        rig.ackingServer().release(200);
        ASSERT_TRUE(testing_support::waitFor([&] { return rig.settings().getBookmark() == at(200); }));

        rig.holdAcks = false;
        if (row.restart) {
            ASSERT_TRUE(rig.restart());
        } else {
            rig.ackingServer().disconnect("connection reset");
            rig.ackingServer().setHolding(false);
            rig.ackingServer().acknowledgeLogin();
        }
        ASSERT_TRUE(rig.waitForLog("history synchronization done"));
        EXPECT_TRUE(rig.logged("start history synchronization: 400 messages after " + text(at(200)) + "..."));
        EXPECT_EQ(rig.server.startingWith("save messages"),
                  (std::vector<std::string>{"save messages 512", "save messages 400"}));
        expectEachStoredOnce(rig, 600);
        EXPECT_TRUE(rig.waitOnDisk(keys::historySection, keys::bookmark, text(at(600))));
    }
}

} // namespace
} // namespace core
