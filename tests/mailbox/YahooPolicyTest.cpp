#include "mailbox/YahooPolicy.h"

#include "mailbox/ImapMailStore.h"
#include "mailbox/MessageIdIndex.h"
#include "runtime/pruntime_error.h"
#include "tests/mailbox/PolicyScripts.h"

#include <gmock/gmock.h>

#include <chrono>

namespace mailbox {
namespace {

using namespace mailbox_testing;
using testing_support::ScriptedImapServer;

// The policy's answer with a store that it must not need.
bool isDuplicate(YahooPolicy& policy, ImapClient& client, const std::string& messageId) {
    MessageIdIndex index(client);
    ImapMailStore store(client, index);
    return policy.isDuplicate(messageId, store);
}

class YahooPolicyPhraseTest : public testing::TestWithParam<phrase_case> {};

TEST_P(YahooPolicyPhraseTest, TranslatesTheRefusedLogin) {
    const phrase_case& row = GetParam();
    const std::string error = refusedLoginError(row.serverAnswer);
    ImapClient client;
    YahooPolicy policy(client);

    EXPECT_EQ(policy.translateLoginError(error), row.message.empty() ? error : row.message);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, YahooPolicyPhraseTest,
    testing::Values(
        phrase_case{"InvalidUser", "NO [UNAVAILABLE] LOGIN failure",
                    "Invalid user name.\nPlease enter valid credentials for selected mail server."},
        phrase_case{"InvalidPassword", "NO [AUTHENTICATIONFAILED] LOGIN failed",
                    "Invalid password.\nPlease enter valid credentials for selected mail server."},
        phrase_case{"Unmatched", "NO [AUTHENTICATIONFAILED] Incorrect username or password.", ""}),
    [](const testing::TestParamInfo<phrase_case>& info) { return info.param.name; });

TEST(YahooPolicyTest, SendsItsIdBeforeTheLoginAndRaisesARefusal) {
    ScriptedImapServer server({greeting, "C: {tag} ID (\"GUID\" \"1\")", "S: * ID NIL",
                               "S: {tag} OK ID completed", "C: {tag} ID (\"GUID\" \"1\")",
                               "S: {tag} BAD ID not allowed now"});
    ImapClient client;
    ASSERT_TRUE(client.connect(endpointOf(server))) << client.lastError();
    YahooPolicy policy(client);

    policy.beforeLogin({});
    try {
        policy.beforeLogin({});
        FAIL() << "no exception";
    } catch (const runtime::pruntime_error& error) {
        EXPECT_THAT(error.what(), testing::HasSubstr("BAD ID not allowed now"));
    }
    EXPECT_TRUE(server.waitUntilPlayed()) << server.mismatch();
}

std::string headers(const std::string& messageId) {
    return "Subject: Chat\r\nMessage-ID: " + messageId + "\r\n\r\n";
}

// The untagged FETCH answer of one message's headers.
std::vector<std::string> fetched(uint32_t number, const std::string& messageId) {
    const std::string text = headers(messageId);
    return {"S: * " + std::to_string(number) + " FETCH (BODY[HEADER] {" + std::to_string(text.size()) + "}",
            "S: Subject: Chat", "S: Message-ID: " + messageId, "S: ", "S: )"};
}

ScriptedImapServer::script selectedWith(uint32_t count, const std::string& fetchRange) {
    return {preauthGreeting, "C: {tag} SELECT {*}", "S: * " + std::to_string(count) + " EXISTS",
            "S: {tag} OK [READ-WRITE] SELECT completed", "C: {tag} FETCH " + fetchRange + " {*}"};
}

struct window_case {
    const char* name;
    uint32_t count;
    std::string fetchRange;
    std::vector<uint32_t> numbers; // the messages the server returns
    std::string sought;
    bool duplicate;
};

void PrintTo(const window_case& row, std::ostream* out) {
    *out << row.name;
}

class YahooPolicyWindowTest : public testing::TestWithParam<window_case> {};

TEST_P(YahooPolicyWindowTest, LooksOnlyAtTheLastFiveMails) {
    const window_case& row = GetParam();
    ScriptedImapServer::script script = selectedWith(row.count, row.fetchRange);
    for (uint32_t number : row.numbers) {
        const auto lines = fetched(number, "<m" + std::to_string(number) + "@varnolt.example>");
        script.insert(script.end(), lines.begin(), lines.end());
    }
    script.push_back("S: {tag} OK FETCH completed");
    ScriptedImapServer server(script);
    ImapClient client;
    ASSERT_TRUE(client.connect(endpointOf(server))) << client.lastError();
    ASSERT_TRUE(client.select("Skype chats")) << client.lastError();
    YahooPolicy policy(client);

    EXPECT_EQ(isDuplicate(policy, client, row.sought), row.duplicate);
    EXPECT_TRUE(server.waitUntilPlayed()) << server.mismatch();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, YahooPolicyWindowTest,
    testing::Values(
        window_case{"FewMailsFromTheFirst", 3, "1:3", {1, 2, 3}, "<m2@varnolt.example>", true},
        window_case{"LastOfAHundred", 100, "96:100", {96, 97, 98, 99, 100}, "<m100@varnolt.example>", true},
        window_case{
            "OlderThanTheWindow", 100, "96:100", {96, 97, 98, 99, 100}, "<m95@varnolt.example>", false},
        window_case{"ExactTextOnly", 3, "1:3", {1, 2, 3}, "<M2@varnolt.example>", false}),
    [](const testing::TestParamInfo<window_case>& info) { return info.param.name; });

TEST(YahooPolicyTest, AnEmptyFolderHoldsNoDuplicateAndAFailedFetchRaises) {
    ScriptedImapServer empty({preauthGreeting, "C: {tag} SELECT {*}", "S: * 0 EXISTS",
                              "S: {tag} OK [READ-WRITE] SELECT completed"});
    ImapClient client;
    ASSERT_TRUE(client.connect(endpointOf(empty))) << client.lastError();
    ASSERT_TRUE(client.select("Skype chats")) << client.lastError();
    YahooPolicy emptyPolicy(client);
    EXPECT_FALSE(isDuplicate(emptyPolicy, client, "<m1@varnolt.example>"));

    ScriptedImapServer refusing(selectedWith(2, "1:2"));
    ImapClient other;
    other.setResponseTimeout(std::chrono::seconds(2)); // the server never answers the FETCH
    ASSERT_TRUE(other.connect(endpointOf(refusing))) << other.lastError();
    ASSERT_TRUE(other.select("Skype chats")) << other.lastError();
    YahooPolicy policy(other);
    EXPECT_THROW((void)isDuplicate(policy, other, "<m1@varnolt.example>"), runtime::pruntime_error);
}

} // namespace
} // namespace mailbox
