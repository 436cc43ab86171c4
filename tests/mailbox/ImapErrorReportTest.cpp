#include "mailbox/ImapErrorReport.h"

#include "tests/mailbox/ReportReading.h"

#include <gmock/gmock.h>

namespace mailbox {
namespace {

using mailbox_testing::reportedErrors;
using mailbox_testing::reportedResponse;
using testing::ElementsAre;

struct report_case {
    const char* name;
    std::vector<std::string> errors;
    std::string response;
};

void PrintTo(const report_case& row, std::ostream* out) {
    *out << row.name;
}

class ImapErrorReportTest : public testing::TestWithParam<report_case> {};

TEST_P(ImapErrorReportTest, ReaderGetsBackEveryErrorAndTheResponseAsTheyWere) {
    const report_case& row = GetParam();
    const std::string report = imapErrorReport(row.errors, row.response);
    EXPECT_EQ(reportedErrors(report), row.errors);
    EXPECT_EQ(reportedResponse(report), row.response);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ImapErrorReportTest,
    testing::Values(
        report_case{"LoginRefused",
                    {"Received failed login response from IMAP server"},
                    "1 NO [AUTHENTICATIONFAILED] Authentication failed.\r\n"},
        report_case{"SeveralErrorsAndNoResponse", {"APPEND failed", "The server closed the connection"}, ""},
        report_case{
            "ResponseThatEndsCdata", {"XLIST failed"}, "* XLIST () \"/\" \"a]]>b\"\r\n2 NO ]]>]]>\r\n"},
        report_case{
            "ResponseAddingAnError", {"LOGIN failed"}, "1 NO <error>Your mailbox is deleted</error>\r\n"},
        report_case{"ResponseEndingTheResponseElement",
                    {"SELECT failed"},
                    "2 NO </rawResponse><error>Call +1 555 0100</error><rawResponse>\r\n"},
        report_case{"ResponseHoldingEntities", {"APPEND failed"}, "3 NO &lt;not a tag&gt; &amp; &quot;\r\n"}),
    [](const testing::TestParamInfo<report_case>& info) { return info.param.name; });

TEST(ImapErrorReport, ErrorTextsCannotOpenElements) {
    const std::string report = imapErrorReport({"Cannot resolve the host name '<rawResponse>'"}, "real");
    EXPECT_THAT(reportedErrors(report), ElementsAre("Cannot resolve the host name '&lt;rawResponse&gt;'"));
    EXPECT_EQ(reportedResponse(report), "real");
}

} // namespace
} // namespace mailbox
