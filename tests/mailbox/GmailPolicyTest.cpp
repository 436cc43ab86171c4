#include "mailbox/GmailPolicy.h"

#include "runtime/pruntime_error.h"
#include "tests/mailbox/PolicyScripts.h"

#include <gmock/gmock.h>

#include <chrono>

namespace mailbox {
namespace {

using namespace mailbox_testing;
using testing_support::ScriptedImapServer;

constexpr const char* notEnabled =
    "Your account is not enabled for IMAP use.\nPlease visit your Gmail settings "
    "page and enable your account for IMAP access.";

class GmailPolicyPhraseTest : public testing::TestWithParam<phrase_case> {};

TEST_P(GmailPolicyPhraseTest, TranslatesTheRefusedLogin) {
    const phrase_case& row = GetParam();
    const std::string error = refusedLoginError(row.serverAnswer);
    ImapClient client;
    GmailPolicy policy(client);

    EXPECT_EQ(policy.translateLoginError(error), row.message.empty() ? error : row.message);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GmailPolicyPhraseTest,
    testing::Values(phrase_case{"InvalidCredentials",
                                "NO [AUTHENTICATIONFAILED] Invalid credentials (Failure)",
                                invalidCredentials},
                    phrase_case{"WebLoginRequired",
                                "NO [WEBALERT https://accounts.google.com/x] Web login required.",
                                invalidCredentials},
                    phrase_case{"NotEnabled",
                                "NO [ALERT] Your account is not enabled for IMAP use. (Failure)", notEnabled},
                    phrase_case{"EarlierRowWins",
                                "NO [ALERT] Invalid credentials; account not enabled for IMAP use (Failure)",
                                invalidCredentials},
                    phrase_case{"Unmatched", "NO [ALERT] Please log in via your web browser (Failure)", ""}),
    [](const testing::TestParamInfo<phrase_case>& info) { return info.param.name; });

class GmailPolicyRetryTest : public testing::TestWithParam<phrase_case> {};

TEST_P(GmailPolicyRetryTest, TemporaryRefusalsAreRaisedWithTheErrorText) {
    const std::string error = refusedLoginError(GetParam().serverAnswer);
    ImapClient client;
    GmailPolicy policy(client);

    try {
        (void)policy.translateLoginError(error);
        FAIL() << "no exception";
    } catch (const runtime::pruntime_error& raised) {
        EXPECT_EQ(raised.what(), error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GmailPolicyRetryTest,
    testing::Values(phrase_case{"TooMany", "NO [ALERT] Too many simultaneous connections. (Failure)", ""},
                    // Retryable wins over the credentials row before it in the text.
                    phrase_case{"TimeoutWaiting",
                                "NO [UNAVAILABLE] Invalid credentials? Timeout waiting for response", ""}),
    [](const testing::TestParamInfo<phrase_case>& info) { return info.param.name; });

struct xlist_case {
    const char* name;
    ScriptedImapServer::script answer; // after the XLIST command
    std::string trash;
};

void PrintTo(const xlist_case& row, std::ostream* out) {
    *out << row.name;
}

class GmailPolicyXlistTest : public testing::TestWithParam<xlist_case> {};

TEST_P(GmailPolicyXlistTest, FindsTheTrashFolder) {
    ScriptedImapServer::script script = {preauthGreeting, "C: {tag} XLIST \"\" *"};
    script.insert(script.end(), GetParam().answer.begin(), GetParam().answer.end());
    ScriptedImapServer server(script);
    ImapClient client;
    // A row whose answer never completes ends at this time-out instead of the default minute.
    client.setResponseTimeout(std::chrono::seconds(2));
    ASSERT_TRUE(client.connect(endpointOf(server))) << client.lastError();
    GmailPolicy policy(client);

    policy.afterLogin({});

    EXPECT_EQ(policy.trashFolder(), GetParam().trash);
    EXPECT_TRUE(server.waitUntilPlayed()) << server.mismatch();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GmailPolicyXlistTest,
    testing::Values(xlist_case{"TrashLine",
                               {"S: * XLIST (\\HasNoChildren) \"/\" \"INBOX\"",
                                "S: * XLIST (\\HasNoChildren \\Trash) \"/\" \"[Gmail]/Bin\"",
                                "S: {tag} OK XLIST completed"},
                               "[Gmail]/Bin"},
                    xlist_case{
                        "NoTrashLine",
                        {"S: * XLIST (\\HasNoChildren) \"/\" \"INBOX\"", "S: {tag} OK XLIST completed"},
                        "[Gmail]/Trash"},
                    xlist_case{"NoClosingQuote",
                               {"S: * XLIST (\\HasNoChildren \\Trash) \"/\" \"[Gmail]/Bin",
                                "S: {tag} OK XLIST completed"},
                               "[Gmail]/Trash"},
                    xlist_case{"Refused", {"S: {tag} BAD Unknown command"}, "[Gmail]/Trash"}),
    [](const testing::TestParamInfo<xlist_case>& info) { return info.param.name; });

TEST(GmailPolicyTest, DeletionCopiesToTheTrashQuoted) {
    ScriptedImapServer server({preauthGreeting, "C: {tag} XLIST \"\" *",
                               "S: * XLIST (\\HasNoChildren \\Trash) \"/\" \"[Gmail]/Old Bin\"",
                               "S: {tag} OK XLIST completed", "C: {tag} UID COPY 42 \"[Gmail]/Old Bin\"",
                               "S: {tag} OK COPY completed"});
    ImapClient client;
    ASSERT_TRUE(client.connect(endpointOf(server))) << client.lastError();
    GmailPolicy policy(client);
    policy.afterLogin({});
    ASSERT_EQ(policy.trashFolder(), "[Gmail]/Old Bin");

    policy.deleteChat(42, true);

    EXPECT_TRUE(server.waitUntilPlayed()) << server.mismatch();
    EXPECT_EQ(policy.chatPeriod(), 7200);
}

} // namespace
} // namespace mailbox
