#include "mailbox/ImapLoginNames.h"

#include "runtime/base64.h"

#include <gtest/gtest.h>

namespace mailbox {
namespace {

TEST(ImapLoginNamesTest, AUserNameWithADomainPartIsTheAddressItself) {
    EXPECT_EQ(mailboxAddress("someone", "varnolt.example"), "someone@varnolt.example");
    EXPECT_EQ(mailboxAddress("someone@example.org", "varnolt.example"), "someone@example.org");
}

TEST(ImapLoginNamesTest, Xoauth2UsesTheGmailDomainOnlyForAUserNameWithoutOne) {
    EXPECT_EQ(runtime::base64Decode(xoauth2InitialResponse("someone", "t1")), "user=someone@gmail.com\x01"
                                                                              "auth=Bearer t1\x01\x01");
    EXPECT_EQ(runtime::base64Decode(xoauth2InitialResponse("boss@corp.example", "t1")),
              "user=boss@corp.example\x01"
              "auth=Bearer t1\x01\x01");
}

TEST(ImapLoginNamesTest, ALongTokenStaysOnOneLine) {
    const std::string token(5000, 'x');
    const std::string response = xoauth2InitialResponse("someone", token);
    EXPECT_EQ(response.find('\n'), std::string::npos);
    EXPECT_EQ(runtime::base64Decode(response), "user=someone@gmail.com\x01"
                                               "auth=Bearer " +
                                                   token + "\x01\x01");
}

} // namespace
} // namespace mailbox
