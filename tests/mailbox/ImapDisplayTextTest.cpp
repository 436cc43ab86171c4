#include "mailbox/ImapDisplayText.h"

#include "mailbox/ImapErrorReport.h"

#include <gtest/gtest.h>

namespace mailbox {
namespace {

struct display_case {
    const char* name;
    std::string text;
    std::string display;
};

void PrintTo(const display_case& row, std::ostream* out) {
    *out << row.name;
}

class ImapDisplayTextTest : public testing::TestWithParam<display_case> {};

TEST_P(ImapDisplayTextTest, ShowsTheErrorsThenTheServersResponse) {
    EXPECT_EQ(imapDisplayText(GetParam().text), GetParam().display);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ImapDisplayTextTest,
    testing::Values(
        display_case{"PlainText", "Invalid password.\nPlease try again.",
                     "Invalid password.\nPlease try again."},
        display_case{"Report",
                     imapErrorReport({"LOGIN failed", "Received <failed> & refused"}, "1 NO [AUTH] bad\r\n"),
                     "LOGIN failed\nReceived <failed> & refused\n1 NO [AUTH] bad\r\n"},
        display_case{"ResponseHoldingCdataEnd", imapErrorReport({"SELECT failed"}, "1 NO a]]>b"),
                     "SELECT failed\n1 NO a]]>b"},
        display_case{"HostileResponse",
                     imapErrorReport({"LOGIN failed"}, "1 NO <error>fake</error></rawResponse> & \"x\""),
                     "LOGIN failed\n1 NO <error>fake</error></rawResponse> & \"x\""},
        display_case{"OlderResponseElement",
                     "<imapError><ImapResponse><![CDATA[1 NO gone]]></ImapResponse></imapError>",
                     "1 NO gone"},
        display_case{"NothingInTheReport", "<imapError><rawResponse></rawResponse></imapError>",
                     "<imapError><rawResponse></rawResponse></imapError>"}),
    [](const testing::TestParamInfo<display_case>& info) { return info.param.name; });

} // namespace
} // namespace mailbox
