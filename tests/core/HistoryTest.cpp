#include "core/History.h"

#include <gmock/gmock.h>

namespace core {
namespace {

using testing::ElementsAre;

// A history source over a sorted list of message times that loads at most two messages at a time. Messages
// in "arriving" only become visible when the source is opened again.
class ListHistory : public History {
public:
    explicit ListHistory(bool reload) { setReload(reload); }

    void open() override {
        calls.push_back("open");
        source.insert(source.end(), arriving.begin(), arriving.end());
        arriving.clear();
    }
    void reset() override {
        calls.push_back("reset");
        History::reset();
    }
    void loadMessages(const runtime::time& bookmark) override {
        calls.push_back("load " + std::to_string(bookmark.seconds()));
        int loaded = 0;
        for (const runtime::time& time : source) {
            if (time > bookmark && loaded < 2) {
                ++loaded;
                cacheMessage(
                    newMessage(time, "at " + std::to_string(time.seconds()), MessageDirection::Sent));
            }
        }
    }
    int32_t getMessageCount(const runtime::time&) override { return 0; }
    std::vector<Contact> getContacts() override { return {}; }

    std::vector<runtime::time> source;
    std::vector<runtime::time> arriving;
    std::vector<std::string> calls;
};

std::vector<int64_t> readAll(History& history, runtime::time bookmark) {
    std::vector<int64_t> seconds;
    while (const MessagePtr message = history.getNextMessage(bookmark)) {
        seconds.push_back(message->time.seconds());
        bookmark = message->time;
    }
    return seconds;
}

TEST(HistoryTest, MessagesComeInTimeOrderAfterTheBookmarkLoadedBatchByBatch) {
    ListHistory history(false);
    history.source = {{10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}};
    EXPECT_THAT(readAll(history, {15, 0}), ElementsAre(20, 30, 40, 50));
    // Each miss in the cache loads from the last bookmark; the last load finds nothing more.
    EXPECT_THAT(history.calls, ElementsAre("load 15", "load 30", "load 50"));
}

TEST(HistoryTest, WithoutReloadTheEndOfTheHistoryIsFinal) {
    ListHistory history(false);
    history.source = {{10, 0}};
    history.arriving = {{20, 0}};
    EXPECT_EQ(history.getNextMessage({10, 0}), nullptr);
    EXPECT_THAT(history.calls, ElementsAre("load 10"));
}

TEST(HistoryTest, WithReloadTheSourceIsReopenedOnceBeforeGivingUp) {
    ListHistory history(true);
    history.source = {{10, 0}};
    history.arriving = {{20, 0}};
    const MessagePtr next = history.getNextMessage({10, 0});
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->text, "at 20");
    EXPECT_THAT(history.calls, ElementsAre("load 10", "reset", "open", "load 10"));

    history.calls.clear();
    EXPECT_EQ(history.getNextMessage({20, 0}), nullptr);
    EXPECT_THAT(history.calls, ElementsAre("load 20", "reset", "open", "load 20"));
}

TEST(HistoryTest, ResetDropsTheCache) {
    ListHistory history(false);
    history.source = {{10, 0}, {20, 0}};
    ASSERT_NE(history.getNextMessage({0, 0}), nullptr);
    history.source.clear();
    ASSERT_NE(history.getNextMessage({10, 0}), nullptr); // still cached
    history.reset();
    EXPECT_EQ(history.getNextMessage({10, 0}), nullptr);
}

TEST(HistoryTest, TheBaseReportsNothingAndStartsIdle) {
    ListHistory history(false);
    EXPECT_EQ(history.getStatus(), (ComponentStatus{StatusCode::LoggedOut, "Idle"}));
    EXPECT_TRUE(history.getProfiles().empty());
    EXPECT_TRUE(history.getChats({0, 0}, 10).empty());
    EXPECT_EQ(history.getChatCount({0, 0}), 0);
    EXPECT_TRUE(history.getCalls({0, 0}, 10).empty());
    EXPECT_EQ(history.getCallCount({0, 0}), 0);
    history.setStatus({StatusCode::CommunicationError, "not supported"});
    EXPECT_EQ(history.getStatus(), (ComponentStatus{StatusCode::CommunicationError, "not supported"}));
}

} // namespace
} // namespace core
