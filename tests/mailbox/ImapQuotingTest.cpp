#include "mailbox/ImapQuoting.h"

#include "runtime/pruntime_error.h"

#include <gmock/gmock.h>

namespace mailbox {
namespace {

struct quoting_case {
    const char* name;
    std::string text;
    std::string quoted;
};

void PrintTo(const quoting_case& row, std::ostream* out) {
    *out << row.name;
}

class ImapQuotingTest : public testing::TestWithParam<quoting_case> {};

TEST_P(ImapQuotingTest, QuotesAndEscapes) {
    EXPECT_EQ(imapQuoted(GetParam().text), GetParam().quoted);
}

INSTANTIATE_TEST_SUITE_P(Rows, ImapQuotingTest,
                         testing::Values(quoting_case{"Plain", "[Gmail]/Trash", "\"[Gmail]/Trash\""},
                                         quoting_case{"Empty", "", "\"\""},
                                         quoting_case{"QuoteAndBackslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
                                         quoting_case{"EightBit", "Entw\xc3\xbcrfe", "\"Entw\xc3\xbcrfe\""}),
                         [](const testing::TestParamInfo<quoting_case>& info) { return info.param.name; });

TEST(ImapQuoting, RefusesWhatWouldEndOrCutTheCommandLine) {
    for (const std::string& text :
         {std::string("a\r\nb LOGOUT"), std::string("a\nb"), std::string("a\rb"), std::string("a\0b", 3)}) {
        EXPECT_FALSE(fitsCommandLine(text));
        EXPECT_THROW((void)imapQuoted(text), runtime::pruntime_error);
    }
    EXPECT_TRUE(fitsCommandLine("\"<id@x>\" \\ ( ) { } * %"));
}

} // namespace
} // namespace mailbox
