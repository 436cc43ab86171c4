#include "skype/SkypeApiHandler.h"

#include "skype/ICall.h"
#include "skype/IChat.h"
#include "skype/ISkype.h"
#include "skype/IUser.h"

#include "tests/support/CapturedLog.h"
#include "tests/skype/EngineWithClient.h"
#include "tests/support/wait_for.h"

#include <gmock/gmock.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

namespace skype {
namespace {

using namespace std::chrono_literals;
using testing_support::CapturedLog;
using skype_testing::EngineWithClient;
using testing::ElementsAre;
using testing_support::waitFor;

// The handler of one attached client, driven through the object model that holds it. The sink stays
// silent, so the test's requests are the only ones.
class SkypeApiHandlerTest : public testing::Test {
protected:
    SkypeApiHandlerTest() : SkypeApiHandlerTest(SkypeApiTimings{}) {}
    explicit SkypeApiHandlerTest(SkypeApiTimings timings) : client(timings, false) {}

    // The lines after the client's answer to PROTOCOL 7.
    [[nodiscard]] std::vector<std::string> sinkLines() const {
        const auto sink = client.sinks.first();
        const auto lines = sink->copy(sink->lines);
        return {lines.begin() + 1, lines.end()};
    }
    [[nodiscard]] bool sinkGot(const std::string& line) const {
        const auto lines = sinkLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    [[nodiscard]] bool received(const std::string& text) const {
        const auto all = client.skype.received();
        return std::any_of(all.begin(), all.end(), [&](const auto& command) { return command.text == text; });
    }
    void withhold(const std::string& command) {
        client.skype.addFault({command, sim::FaultKind::Withhold, {}, {}, 1});
    }

    EngineWithClient client;
};

TEST_F(SkypeApiHandlerTest, AReplyIsMatchedToItsRequestByTheWholeId) {
    ISkype& root = client.root();
    withhold("GET CHAT #me/$bob;1 TOPIC");
    withhold("GET CALL 5 STATUS");

    // Numbering starts at 1.
    auto first = std::async(std::launch::async, [&] { return root.chat("#me/$bob;1")->topic(); });
    ASSERT_TRUE(waitFor([&] { return received("#1 GET CHAT #me/$bob;1 TOPIC"); }));
    for (int i = 2; i <= 11; ++i)
        EXPECT_EQ(root.property("USER", "bob", "FULLNAME"), "Bob Builder");
    auto twelfth = std::async(std::launch::async, [&] { return root.call("5")->status(); });
    ASSERT_TRUE(waitFor([&] { return received("#12 GET CALL 5 STATUS"); }));

    client.skype.notify("CALL 5 STATUS RINGING", "#12");
    EXPECT_EQ(twelfth.get(), CallStatus::Ringing);
    EXPECT_EQ(first.wait_for(100ms), std::future_status::timeout);

    client.skype.notify("CHAT #me/$bob;1 TOPIC Late plans", "#1");
    EXPECT_EQ(first.get(), "Late plans");
    ASSERT_TRUE(waitFor([&] { return sinkLines().size() >= 12; }));
    EXPECT_TRUE(sinkGot("#12 CALL 5 STATUS RINGING | #12 GET CALL 5 STATUS"));
    EXPECT_TRUE(sinkGot("#1 CHAT #me/$bob;1 TOPIC Late plans | #1 GET CHAT #me/$bob;1 TOPIC"));
}

TEST_F(SkypeApiHandlerTest, AnErrorReplyWakesTheCallerWithAnEmptyValueIsLoggedAndReachesTheSink) {
    CapturedLog log;
    // With the ten-second time-out, only the error reply itself can end these calls without an error.
    EXPECT_EQ(client.root().property("USER", "nobody", "FULLNAME"), "");
    client.skype.addFault(
        {"SEARCH CHATS", sim::FaultKind::Replace, {}, "{id} ERROR 3 SEARCH: unknown WHAT", 1});
    EXPECT_EQ(client.root().chats().count(), 0);

    EXPECT_TRUE(log.contains("E SkypeApiImpl::OnSkypeMessage() error: #1 ERROR 9 Unknown user"));
    EXPECT_TRUE(log.contains("D >NOT HANDLED: #1 ERROR 9 Unknown user"));
    EXPECT_TRUE(log.contains("E SkypeApiImpl::OnSkypeMessage() error: #2 ERROR 3 SEARCH: unknown WHAT"));
    ASSERT_TRUE(waitFor([&] { return sinkLines().size() == 2; }));
    EXPECT_THAT(sinkLines(), ElementsAre("#1 ERROR 9 Unknown user | #1 GET USER nobody FULLNAME",
                                         "#2 ERROR 3 SEARCH: unknown WHAT | #2 SEARCH CHATS"));
}

TEST_F(SkypeApiHandlerTest, ThreeExpectedErrorsAreNotLogged) {
    struct Row {
        std::string reply;
        bool logged;
    };
    const Row rows[] = {
        {"ERROR 105 Invalid chat name", false},         {"ERROR 106 Invalid PROP", false},
        {"ERROR 9901 Menu item already exists", false}, {"ERROR 10 Invalid PROP", true},
        {"ERROR 1050 Invalid chat name", true},         {"ERROR 7 GET: invalid WHAT", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reply);
        CapturedLog log;
        client.skype.addFault(
            {"GET CHAT #me/$bob;1 TOPIC", sim::FaultKind::Replace, {}, "{id} " + row.reply, 1});
        EXPECT_EQ(client.root().chat("#me/$bob;1")->topic(), "");
        EXPECT_EQ(log.countMentioning("OnSkypeMessage() error: "), row.logged ? 1 : 0);
    }
}

TEST_F(SkypeApiHandlerTest, LinesThatAnswerNoRequestGoToTheDebugOutputAndToTheSink) {
    CapturedLog log;
    client.skype.notify("CHAT #me/$bob;1 OPENED");
    client.skype.notify("CHATMESSAGE 42 STATUS READ", "#99");
    client.skype.notify("CALL 5 STATUS FINISHED");

    ASSERT_TRUE(waitFor([&] { return sinkLines().size() == 3; }));
    EXPECT_THAT(sinkLines(), ElementsAre("CHAT #me/$bob;1 OPENED | ", "#99 CHATMESSAGE 42 STATUS READ | ",
                                         "CALL 5 STATUS FINISHED | "));
    EXPECT_TRUE(log.contains("D >NOT HANDLED: CHAT #me/$bob;1 OPENED"));
    EXPECT_TRUE(log.contains("D >NOT HANDLED: #99 CHATMESSAGE 42 STATUS READ"));
}

TEST_F(SkypeApiHandlerTest, MenuClicksReachTheSinkAtOnceWithTheUsersTheyNamed) {
    CapturedLog log;
    client.skype.sendMenuClick({"save", {"bob"}, sim::MenuContext::Chat, "#me/$bob;1"});
    client.skype.notify("MENU_ITEM save CLICKED CONTEXT SIDEBAR");
    client.skype.sendMenuClick({"save", {"bob", "carol"}, sim::MenuContext::Contact, ""});

    const auto sink = client.sinks.first();
    ASSERT_TRUE(waitFor([&] { return sink->copy(sink->clicks).size() == 3 && sinkLines().size() == 3; }));
    EXPECT_THAT(sink->copy(sink->clicks),
                ElementsAre("save bob 0 #me/$bob;1", "save - -1 ", "save bob,carol 2 "));
    EXPECT_EQ(log.countMentioning("NOT HANDLED"), 0);
    // The clicked user belongs to the client's object model; it may be asked later, off the delegate thread.
    EXPECT_EQ(sink->copy(sink->clickedUsers).at(0)->fullName(), "Bob Builder");
}

TEST_F(SkypeApiHandlerTest, MalformedLinesAreReadAsNothingAndNeverStopTheClient) {
    const std::vector<std::string> hostile = {
        "",
        "#",
        "# ",
        "MENU_ITEM",
        "MENU_ITEM  CLICKED",
        "CHATMESSAGE abc STATUS",
        "TOPIC \xff\xfe\xc3",
        std::string(1 << 20, 'x'),
    };
    for (const auto& line : hostile)
        client.skype.notify(line);
    // A reply that is nothing but the request's id answers it with an empty value.
    client.skype.addFault({"GET CHAT #me/$bob;1 TOPIC", sim::FaultKind::Replace, {}, "{id}", 1});
    EXPECT_EQ(client.root().chat("#me/$bob;1")->topic(), "");

    ASSERT_TRUE(waitFor([&] { return sinkLines().size() == hostile.size() + 1; }));
    auto expected = hostile;
    for (auto& line : expected)
        line += " | ";
    expected.push_back("#1 | #1 GET CHAT #me/$bob;1 TOPIC");
    EXPECT_EQ(sinkLines(), expected);
    const auto sink = client.sinks.first();
    EXPECT_THAT(sink->copy(sink->clicks), ElementsAre(" - -1 "));
    EXPECT_EQ(client.root().chat("#me/$bob;1")->topic(), "Weekend plans");
}

class SkypeApiHandlerTimeoutTest : public SkypeApiHandlerTest {
protected:
    SkypeApiHandlerTimeoutTest() : SkypeApiHandlerTest(SkypeApiTimings{.replyTimeoutMs = 300}) {}
};

TEST_F(SkypeApiHandlerTimeoutTest, AReplyAfterTheTimeOutIsAnUnmatchedLine) {
    CapturedLog log;
    client.skype.addFault({"GET CHAT #me/$bob;1 TOPIC", sim::FaultKind::Delay, 1000ms, {}, 1});
    try {
        (void)client.root().chat("#me/$bob;1")->topic();
        FAIL() << "no time-out";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "skype command timeout 'CHAT #me/$bob;1 TOPIC'");
    }
    ASSERT_TRUE(waitFor([&] { return sinkLines().size() == 1; }));
    EXPECT_THAT(sinkLines(), ElementsAre("#1 CHAT #me/$bob;1 TOPIC Weekend plans | "));
    EXPECT_TRUE(log.contains("D >NOT HANDLED: #1 CHAT #me/$bob;1 TOPIC Weekend plans"));
    // The next request is numbered on and answered as usual.
    EXPECT_EQ(client.root().chat("#me/$bob;1")->topic(), "Weekend plans");
    EXPECT_TRUE(received("#2 GET CHAT #me/$bob;1 TOPIC"));
}

} // namespace
} // namespace skype
