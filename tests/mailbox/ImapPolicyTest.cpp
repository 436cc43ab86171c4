#include "mailbox/ImapPolicy.h"

#include "mailbox/AolPolicy.h"
#include "mailbox/GmailPolicy.h"
#include "mailbox/ImapDisplayText.h"
#include "mailbox/ImapMailStore.h"
#include "mailbox/ImapPolicyFactory.h"
#include "mailbox/MessageIdIndex.h"
#include "mailbox/YahooPolicy.h"
#include "runtime/pruntime_error.h"
#include "tests/mailbox/PolicyScripts.h"

#include <gmock/gmock.h>

namespace mailbox {
namespace {

using namespace mailbox_testing;
using testing_support::ScriptedImapServer;

class ImapPolicyPhraseTest : public testing::TestWithParam<phrase_case> {};

TEST_P(ImapPolicyPhraseTest, TranslatesTheRefusedLogin) {
    const phrase_case& row = GetParam();
    const std::string error = refusedLoginError(row.serverAnswer);
    ImapClient client;
    ImapPolicy policy(client);

    EXPECT_EQ(policy.translateLoginError(error), row.message.empty() ? error : row.message);
}

INSTANTIATE_TEST_SUITE_P(Rows, ImapPolicyPhraseTest,
                         testing::Values(phrase_case{"RefusedLogin",
                                                     "NO [AUTHENTICATIONFAILED] Authentication failed.",
                                                     invalidCredentials},
                                         phrase_case{"Unmatched", "BAD Command line too long", ""}),
                         [](const testing::TestParamInfo<phrase_case>& info) { return info.param.name; });

TEST(ImapPolicyTest, AnUnmatchedReportIsShownAsItsErrorsAndTheServersResponse) {
    const std::string error = refusedLoginError("BAD Command line too long");
    ImapClient client;
    ImapPolicy policy(client);

    const std::string display = imapDisplayText(policy.translateLoginError(error));

    EXPECT_THAT(display, testing::StartsWith("LOGIN failed\n"));
    EXPECT_THAT(display, testing::HasSubstr("BAD Command line too long"));
    EXPECT_THAT(display, testing::Not(testing::HasSubstr("CDATA")));
}

TEST(ImapPolicyTest, DuplicateIsWhatTheStoreFindsAndFailsWhenTheServerCannotSearch) {
    ScriptedImapServer server(
        {preauthGreeting, "C: {tag} SELECT {*}", "S: * 4 EXISTS", "S: {tag} OK [READ-WRITE] SELECT completed",
         "C: {tag} SEARCH HEADER MESSAGE-ID {*}<a@varnolt.example>{*}", "S: * SEARCH 4",
         "S: {tag} OK SEARCH completed", "C: {tag} SEARCH HEADER MESSAGE-ID {*}<c@varnolt.example>{*}",
         "S: * SEARCH", "S: {tag} OK SEARCH completed", "C: {tag} SEARCH HEADER MESSAGE-ID {*}",
         "S: {tag} NO Mailbox is locked"});
    ImapClient client;
    ASSERT_TRUE(client.connect(endpointOf(server))) << client.lastError();
    ASSERT_TRUE(client.select("Skype chats")) << client.lastError();
    ImapPolicy policy(client);
    MessageIdIndex index(client);
    ImapMailStore store(client, index);

    EXPECT_TRUE(policy.isDuplicate("<a@varnolt.example>", store));
    EXPECT_FALSE(policy.isDuplicate("<c@varnolt.example>", store));
    EXPECT_THROW((void)policy.isDuplicate("<d@varnolt.example>", store), runtime::pruntime_error);
    EXPECT_TRUE(server.waitUntilPlayed()) << server.mismatch();
}

TEST(ImapPolicyTest, FactoryChoosesThePolicyOfTheProvider) {
    ImapClient client;
    EXPECT_NE(dynamic_cast<GmailPolicy*>(createImapPolicy(core::MailProvider::Gmail, client).get()), nullptr);
    EXPECT_NE(dynamic_cast<GmailPolicy*>(createImapPolicy(core::MailProvider::GoogleApps, client).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<YahooPolicy*>(createImapPolicy(core::MailProvider::Yahoo, client).get()), nullptr);
    EXPECT_NE(dynamic_cast<AolPolicy*>(createImapPolicy(core::MailProvider::Aol, client).get()), nullptr);
    const auto unknown = createImapPolicy(static_cast<core::MailProvider>(7), client);
    EXPECT_EQ(typeid(*unknown), typeid(ImapPolicy));
    EXPECT_EQ(unknown->chatPeriod(), 3600);
    EXPECT_EQ(unknown->chatsFolder(), "Skype chats");
    EXPECT_EQ(unknown->callsFolder(), "Skype calls");
    EXPECT_EQ(unknown->contactAddress("echo123"), "echo123@skype.invalid");
}

} // namespace
} // namespace mailbox
