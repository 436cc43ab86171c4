#include "mailbox/AolPolicy.h"

#include "tests/mailbox/PolicyScripts.h"

#include <gmock/gmock.h>

namespace mailbox {
namespace {

using namespace mailbox_testing;

class AolPolicyPhraseTest : public testing::TestWithParam<phrase_case> {};

TEST_P(AolPolicyPhraseTest, TranslatesTheRefusedLogin) {
    const phrase_case& row = GetParam();
    const std::string error = refusedLoginError(row.serverAnswer);
    ImapClient client;
    AolPolicy policy(client);

    EXPECT_EQ(policy.translateLoginError(error), row.message.empty() ? error : row.message);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AolPolicyPhraseTest,
    testing::Values(phrase_case{"IncorrectName", "NO LOGIN Failed. Incorrect name and/or password",
                                invalidCredentials},
                    phrase_case{"InvalidLogin", "NO Invalid login or password", invalidCredentials},
                    phrase_case{"Unavailable", "NO LOGIN Failed. Your mailbox is temporarily unavailable",
                                "Your mailbox is temporarily unavailable. Please try again later."},
                    // The generic table's phrase is not AOL's: the report passes unchanged.
                    phrase_case{"Unmatched", "NO [AUTHENTICATIONFAILED] Authentication failed.", ""}),
    [](const testing::TestParamInfo<phrase_case>& info) { return info.param.name; });

} // namespace
} // namespace mailbox
