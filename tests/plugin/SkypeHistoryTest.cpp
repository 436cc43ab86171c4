#include "plugin/SkypeHistory.h"

#include "runtime/pruntime_error.h"

#include "tests/plugin/Mp3Files.h"
#include "tests/plugin/SkypeApiFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using skype_testing::ClientHistory;

namespace {

constexpr int64_t base = 1700000000;
const runtime::time beforeEverything(base - 1000, 0);
const runtime::time afterEverything(base + 1000, 0);

// A real worker on a client with one chat and one recorded call, both after base.
class SkypeHistoryTest : public skype_testing::SkypeApiFixture {
protected:
    void SetUp() override {
        SkypeApiFixture::SetUp();
        const auto folder = dir / "calls" / "me";
        std::filesystem::create_directories(folder);
        skype_testing::writeMp3(folder / skype_testing::recordingName(runtime::time(base + 200, 0), "bob"),
                                1);
        connect([](ClientHistory& client) {
            client.chat("#plans", base - 10);
            (void)client.message("#plans", base + 100);
        });
    }

    [[nodiscard]] static std::string startLine(const char* operation, const runtime::time& bookmark) {
        return std::string("I SkypeApi::") + operation +
               "() bookmark: " + bookmark.format(runtime::time::standardForm) + ", starting...";
    }

    skype::SkypeHistory history{api, true};
};

TEST_F(SkypeHistoryTest, AnEmptyAnswerClearsTheIndexAndAsksExactlyOnceMore) {
    const struct {
        const char* name;
        std::function<size_t(skype::SkypeHistory&, const runtime::time&)> fetch;
        const char* operation;
        const char* clearLine;
    } rows[] = {
        {"chats", [](skype::SkypeHistory& h, const runtime::time& b) { return h.getChats(b, 5).size(); },
         "getChats", "I SkypeApi::clearChatCache()"},
        {"calls", [](skype::SkypeHistory& h, const runtime::time& b) { return h.getCalls(b, 5).size(); },
         "getCalls", "I SkypeApi::clearCallCache()"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.fetch(history, beforeEverything), 1u);
        EXPECT_EQ(log.count(row.clearLine), 0) << "an answer with items is taken as it is";

        EXPECT_EQ(row.fetch(history, afterEverything), 0u);
        EXPECT_EQ(log.count(row.clearLine), 1);
        EXPECT_EQ(log.count(startLine(row.operation, afterEverything)), 2);
    }
}

TEST_F(SkypeHistoryTest, CountsComeFromTheWorker) {
    EXPECT_EQ(history.getChatCount(beforeEverything), 1);
    EXPECT_EQ(history.getCallCount(beforeEverything), 1);
}

TEST_F(SkypeHistoryTest, ResetDropsBothIndexes) {
    history.reset();
    EXPECT_EQ(log.count("I SkypeApi::clearChatCache()"), 1);
    EXPECT_EQ(log.count("I SkypeApi::clearCallCache()"), 1);
}

TEST_F(SkypeHistoryTest, OpenReportsWhetherTheWorkerRuns) {
    history.open();
    EXPECT_EQ(history.getStatus(), (core::ComponentStatus{core::StatusCode::LoggedIn, "Idle"}));

    api.stop();
    history.open();
    EXPECT_EQ(history.getStatus(),
              (core::ComponentStatus{core::StatusCode::CommunicationError, "Skype API problem"}));
    EXPECT_TRUE(history.getChats(beforeEverything, 5).empty());
    EXPECT_TRUE(history.getCalls(beforeEverything, 5).empty());
    EXPECT_EQ(history.getChatCount(beforeEverything), 0);
}

TEST_F(SkypeHistoryTest, MessagesContactsAndProfilesAreNotReadOneByOne) {
    EXPECT_EQ(history.getMessageCount(beforeEverything), 0);
    EXPECT_TRUE(history.getContacts().empty());
    EXPECT_TRUE(history.getProfiles().empty());
    EXPECT_EQ(history.getNextMessage(beforeEverything), nullptr);

    skype::SkypeHistory unsupported(api, false);
    const std::function<void()> calls[] = {
        [&] { (void)unsupported.getMessageCount(beforeEverything); },
        [&] { (void)unsupported.getContacts(); },
        [&] { (void)unsupported.getProfiles(); },
        [&] { unsupported.loadMessages(beforeEverything); },
    };
    for (const auto& call : calls) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const runtime::pruntime_error& error) {
            EXPECT_STREQ(error.what(), "not supported");
        }
    }
}

} // namespace
