#include "plugin/SkypeApi.h"

#include "skype/ProductTexts.h"
#include "tests/plugin/SkypeApiFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

using skype_testing::ClientHistory;
using testing_support::waitFor;

namespace {

constexpr int64_t base = 1700000000;
constexpr int64_t day = 86400;
const runtime::time bookmark(base, 0);

using Kind = sim::MessageType;
using Status = sim::MessageStatus;

using ListOrder = sim::SkypeState::ListOrder;

// Every history test runs with the client listing chats and messages either way round.
class SkypeApiHistoryTest : public skype_testing::SkypeApiFixture,
                            public testing::WithParamInterface<ListOrder> {
protected:
    void SetUp() override {
        SkypeApiFixture::SetUp();
        skype.updateState([order = GetParam()](sim::SkypeState& state) { state.setListOrder(order); });
    }
};

// Each chat as "<UNIX seconds>: <message texts joined by |>".
std::vector<std::string> describe(const core::ChatList& chats) {
    std::vector<std::string> texts;
    for (const auto& chat : chats) {
        std::string text = std::to_string(chat->timestamp().seconds()) + ":";
        for (const auto& message : chat->copyMessages())
            text += " " + message->text;
        texts.push_back(text);
    }
    return texts;
}

std::string at(int64_t seconds, const std::string& texts) {
    return std::to_string(seconds) + ": " + texts;
}

TEST_P(SkypeApiHistoryTest, OnlySaidOrEmotedDeliveredMessagesDateAChat) {
    connect([](ClientHistory& client) {
        client.chat("#topic-only", base - 10);
        (void)client.message("#topic-only", base + 100, Kind::SetTopic);
        client.chat("#still-sending", base - 10);
        (void)client.message("#still-sending", base + 100, Kind::Said, Status::Sending);
        client.chat("#at-the-bookmark", base - 10);
        (void)client.message("#at-the-bookmark", base);
        client.chat("#new", base - 10, "New plans");
        (void)client.message("#new", base + 50, Kind::SetTopic, Status::Read, "New plans");
        (void)client.message("#new", base + 100, Kind::Emoted, Status::Sent, "waves", "me");
        (void)client.message("#new", base + 200, Kind::Said, Status::Received, "hello");
    });

    EXPECT_EQ(api.getChatCount(bookmark), 1);
    const auto chats = api.getChats(bookmark, 10);
    ASSERT_EQ(chats.size(), 1u);
    const auto& chat = *chats[0];
    EXPECT_EQ(chat.timestamp(), runtime::time(base + 200, 0));
    EXPECT_EQ(chat.topic(), "New plans");
    EXPECT_FALSE(chat.flagged());
    const auto messages = chat.copyMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0]->text, "waves");
    EXPECT_EQ(messages[0]->direction, core::MessageDirection::Sent);
    EXPECT_EQ(messages[1]->text, "hello");
    EXPECT_EQ(messages[1]->direction, core::MessageDirection::Received);
    EXPECT_EQ(messages[1]->author.identifier(), "bob");
    const auto participants = chat.copyParticipants();
    EXPECT_EQ(participants.identifierList(), "bob, carol");
    EXPECT_EQ(participants.ownUser().identifier, "me");
}

// The newest message dates a chat, so a new message in an old conversation is exported with it.
TEST_P(SkypeApiHistoryTest, TheNewestMessageDatesAChat) {
    connect([](ClientHistory& client) {
        client.chat("#old-conversation", base - 1000);
        (void)client.message("#old-conversation", base - 100, Kind::Said, Status::Read, "old");
        (void)client.message("#old-conversation", base + 100, Kind::Said, Status::Read, "new");
        (void)client.message("#old-conversation", base + 150, Kind::SetTopic);
        client.chat("#quiet", base - 1000);
        (void)client.message("#quiet", base - 100);
    });

    EXPECT_EQ(api.getChatCount(bookmark), 1);
    EXPECT_THAT(describe(api.getChats(bookmark, 10)), testing::ElementsAre(at(base + 100, "old new")));
}

// A message dated past the year 9999 cannot be dated: its chat is left out, the chats around it are not.
TEST_P(SkypeApiHistoryTest, AChatWithAMessageBeyondAnyDateIsSkippedAndTheOthersAreIndexed) {
    constexpr int64_t beyondAnyDate = 400000000000; // about the year 14645
    connect([](ClientHistory& client) {
        client.chat("#before", base - 1000);
        (void)client.message("#before", base + 100, Kind::Said, Status::Read, "first");
        client.chat("#undatable", base - 1000);
        (void)client.message("#undatable", base + 200, Kind::Said, Status::Read, "fine");
        (void)client.message("#undatable", beyondAnyDate, Kind::Said, Status::Read, "far");
        client.chat("#after", base - 1000);
        (void)client.message("#after", base + 300, Kind::Said, Status::Read, "last");
    });

    EXPECT_EQ(api.getChatCount(bookmark), 2);
    EXPECT_THAT(describe(api.getChats(bookmark, 10)),
                testing::ElementsAre(at(base + 100, "first"), at(base + 300, "last")));
}

// Chats are taken newest message first, wherever the client lists them: a new chat listed behind many
// old ones is found, and more than twenty old chats in a row still end the indexing.
TEST_P(SkypeApiHistoryTest, MoreThanTwentyOldChatsInARowEndTheClientsIndexing) {
    int32_t misnumbered = 0;
    connect([&](ClientHistory& client) {
        // Numbered before all the old chats although dated later: it comes after them, and is never read.
        client.chat("#misnumbered", base);
        misnumbered = client.message("#misnumbered", base + 300, Kind::Said, Status::Read, "never seen");
        for (int i = 0; i < 21; ++i) {
            const std::string name = "#old" + std::to_string(i);
            client.chat(name, base - 1000);
            (void)client.message(name, base - 100);
        }
        // Without a dated message a chat is not old either.
        client.chat("#topic-only", base - 1000);
        (void)client.message("#topic-only", base - 100, Kind::SetTopic);
        client.chat("#new", base);
        (void)client.message("#new", base + 100, Kind::Said, Status::Read, "kept");
    });

    EXPECT_EQ(api.getChatCount(bookmark), 1);
    EXPECT_THAT(describe(api.getChats(bookmark, 10)), testing::ElementsAre(at(base + 100, "kept")));
    EXPECT_FALSE(skype.findReceived("GET CHATMESSAGE " + std::to_string(misnumbered) + " ").has_value());
}

// Every request is a round trip to the client and a pause for its user: the export takes what the index
// already read, and a member who also posted is looked up once.
TEST_P(SkypeApiHistoryTest, TheIndexAndTheExportAskForEachMessageAndEachNameOnce) {
    std::vector<int32_t> ids;
    connect([&](ClientHistory& client) {
        client.chat("#short", base - 10);
        ids.push_back(client.message("#short", base + 100));
        ids.push_back(client.message("#short", base + 200));
        client.chat("#long", base - 3 * day);
        ids.push_back(client.message("#long", base + 100));
        ids.push_back(client.message("#long", base + 100 + 7201));
    });

    ASSERT_EQ(api.getChats(bookmark, 10).size(), 3u);
    const auto received = skype.received();
    const auto asked = [&](const std::string& prefix) {
        return std::count_if(received.begin(), received.end(), [&](const auto& command) {
            return command.text.find(prefix) != std::string::npos;
        });
    };
    for (const int32_t id : ids)
        for (const char* property : {"STATUS", "TYPE", "TIMESTAMP", "BODY"}) {
            SCOPED_TRACE(std::to_string(id) + " " + property);
            EXPECT_EQ(asked("GET CHATMESSAGE " + std::to_string(id) + " " + property), 1);
        }
    EXPECT_EQ(asked("GET USER bob FULLNAME"), 3) << "once for each of the three exported chats";
}

TEST_P(SkypeApiHistoryTest, ALongChatIsExportedInSegmentsSplitAtPausesOverTwoHours) {
    const int64_t first = base + 3 * day;
    const int64_t second = first + 7200;
    const int64_t third = second + 7201;
    connect([&](ClientHistory& client) {
        client.chat("#long", base);
        (void)client.message("#long", first, Kind::Said, Status::Read, "one");
        (void)client.message("#long", second, Kind::Said, Status::Read, "two");
        (void)client.message("#long", third, Kind::Said, Status::Read, "three");
    });

    EXPECT_EQ(api.getChatCount({}), 2);
    EXPECT_THAT(describe(api.getChats({}, 10)),
                testing::ElementsAre(at(second, "one two"), at(third, "three")));
    EXPECT_TRUE(log.contains("I SkypeApi::buildChatIndexes() long chat detected: #long"));

    // A segment not later than the bookmark stays out.
    api.clearChatCache();
    const runtime::time afterSecond(second, 0);
    EXPECT_EQ(api.getChatCount(afterSecond), 1);
    EXPECT_THAT(describe(api.getChats(afterSecond, 10)), testing::ElementsAre(at(third, "three")));
}

TEST_P(SkypeApiHistoryTest, AnExportOfOneChatSkipsChatsLeftWithoutMessages) {
    connect([](ClientHistory& client) {
        client.chat("#old", base - 100);
        (void)client.message("#old", base - 50);
        // The program's own recording notice is no history.
        client.chat("#notice-only", base);
        (void)client.message("#notice-only", base + 100, Kind::Said, Status::Sent,
                             skype::product_texts::recordingNotice, "me");
        client.chat("#flagged", base, "Plans", true);
        (void)client.message("#flagged", base + 200, Kind::Said, Status::Read, "b");
        client.chat("#latest", base);
        (void)client.message("#latest", base + 300, Kind::Said, Status::Read, "c");
    });

    const auto first = api.getChats(bookmark, 1);
    EXPECT_THAT(describe(first), testing::ElementsAre(at(base + 200, "b")));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(first[0]->flagged());
    EXPECT_EQ(first[0]->topic(), "Plans");
    EXPECT_THAT(describe(api.getChats(first[0]->timestamp(), 1)), testing::ElementsAre(at(base + 300, "c")));
}

TEST_P(SkypeApiHistoryTest, AStopDuringAnExportAnswersItAndTheWaitingRequestsEmpty) {
    connect([](ClientHistory& client) {
        client.chat("#busy", base);
        for (int i = 0; i < 300; ++i)
            (void)client.message("#busy", base + 10 + i);
    });
    auto exporting = std::async(std::launch::async, [&] { return api.getChats(bookmark, 10); });
    ASSERT_TRUE(waitFor([&] { return skype.findReceived("GET CHATMESSAGE 1000 BODY").has_value(); }));
    auto waiting = std::async(std::launch::async, [&] { return api.getCalls(bookmark, 10); });
    ASSERT_TRUE(waitFor([&] { return log.countMentioning("SkypeApi::getCalls() bookmark:") == 1; }));

    api.stop();

    const auto ready = [](const auto& future) {
        return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    };
    ASSERT_TRUE(waitFor([&] { return ready(exporting) && ready(waiting); }));
    EXPECT_TRUE(exporting.get().empty());
    EXPECT_TRUE(waiting.get().empty());
    EXPECT_TRUE(log.contains("W SkypeApi::doGetChats() terminated"));
    EXPECT_FALSE(skype.findReceived("GET CHATMESSAGE 1299 BODY").has_value());
    // Requests after the stop answer at once.
    EXPECT_EQ(api.getChatCount(bookmark), 0);
    EXPECT_TRUE(api.getChats(bookmark, 10).empty());
}

INSTANTIATE_TEST_SUITE_P(ListOrders, SkypeApiHistoryTest,
                         testing::Values(ListOrder::OldestFirst, ListOrder::NewestFirst),
                         [](const testing::TestParamInfo<ListOrder>& info) {
                             return info.param == ListOrder::OldestFirst ? "OldestFirst" : "NewestFirst";
                         });

// Requests that get no answer fail soon.
class SkypeApiFailureTest : public skype_testing::SkypeApiFixture {
protected:
    SkypeApiFailureTest() : SkypeApiFixture({.replyTimeoutMs = 1500}) {}
};

TEST_F(SkypeApiFailureTest, AFailingRequestEndsTheJobButKeepsWhatItGathered) {
    connect([](ClientHistory& client) {
        int64_t time = base;
        for (const std::string name : {"#a", "#b", "#c"}) {
            client.chat(name, base);
            (void)client.message(name, time += 100, Kind::Said, Status::Read, name);
        }
    });
    skype.addFault({"GET CHAT #b CHATMESSAGES", sim::FaultKind::Withhold, {}, {}, 1});
    EXPECT_EQ(api.getChatCount(bookmark), 1);
    EXPECT_EQ(log.countMentioning("E SkypeApi::doBuildChatIndexes() exception:"), 1);

    api.clearChatCache();
    EXPECT_EQ(api.getChatCount(bookmark), 3);
    skype.addFault({"GET CHAT #b CHATMESSAGES", sim::FaultKind::Withhold, {}, {}, 1});
    EXPECT_THAT(describe(api.getChats(bookmark, 10)), testing::ElementsAre(at(base + 100, "#a")));
    EXPECT_EQ(log.countMentioning("E SkypeApi::doGetChats() exception:"), 1);
}

} // namespace
