#include "mailbox/MailHeaderText.h"

#include "runtime/base64.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <ctime>

namespace mailbox {
namespace {

std::string skypeAddress(const std::string& handle) {
    return handle + "@skype.invalid";
}

class MailHeaderTextTest : public testing::Test {
protected:
    void TearDown() override { useZone("UTC0"); }

    static void useZone(const char* zone) {
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
};

TEST_F(MailHeaderTextTest, EncodedWordsCarryTheUtf8BytesInOnePiece) {
    const std::string longText(5000, 'x');
    const struct {
        const char* name;
        std::string text;
        std::string expected;
    } rows[] = {
        {"empty", "", ""},
        {"ascii", "Plans", "=?utf-8?B?UGxhbnM=?="},
        {"non-ascii",
         "Gr\xc3\xbc\xc3\x9f"
         "e",
         "=?utf-8?B?R3LDvMOfZQ==?="},
        {"line feed inside", "a\nb", "=?utf-8?B?YQpi?="},
        {"longer than one encoder line", longText,
         "=?utf-8?B?" + std::string(runtime::base64Encode(longText)).erase(4096, 1) + "?="},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(encodedWord(row.text), row.expected);
    }
}

TEST_F(MailHeaderTextTest, MailAddressesShowTheEncodedDisplayNameWhenThereIsOne) {
    const struct {
        const char* name;
        core::Participant person;
        ContactAddress contactAddress;
        std::string expected;
    } rows[] = {
        {"display name", {"anna.k", "Anna", {}}, skypeAddress, "=?utf-8?B?QW5uYQ==?= <anna.k@skype.invalid>"},
        {"no display name", {"anna.k", "", {}}, skypeAddress, "<anna.k@skype.invalid>"},
        {"line breaks from the address source are dropped",
         {"x", "", {}},
         [](const std::string&) { return std::string("evil@skype.invalid\r\nBcc: victim@example.com"); },
         "<evil@skype.invalidBcc: victim@example.com>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(mailAddress(row.person, row.contactAddress), row.expected);
    }
}

TEST_F(MailHeaderTextTest, HeaderValuesLoseCarriageReturnsAndLineFeeds) {
    EXPECT_EQ(headerValue("owner@example.com\r\nX-Evil: 1\n\r"), "owner@example.comX-Evil: 1");
    EXPECT_EQ(headerValue("plain \t value"), "plain \t value");
}

TEST_F(MailHeaderTextTest, DateTextsCountWholeHoursOfTheZoneOnly) {
    const runtime::time sample(1709643720, 250); // 2024-03-05 13:02:00 UTC
    const struct {
        const char* name;
        const char* zone; // POSIX: hours west of UTC
        std::string expected;
    } rows[] = {
        {"UTC", "UTC0", "Tue, 05 Mar 2024 13:02:00 -0000"},
        {"five and a half hours east", "IST-5:30", "Tue, 05 Mar 2024 18:32:00 +0500"},
        {"one hour east", "CET-1", "Tue, 05 Mar 2024 14:02:00 +0100"},
        {"three hours west", "BRT3", "Tue, 05 Mar 2024 10:02:00 -0300"},
        {"three and a half hours west", "NST3:30", "Tue, 05 Mar 2024 09:32:00 -0300"},
        {"half an hour east is below one hour", "XXX-0:30", "Tue, 05 Mar 2024 13:32:00 -0000"},
        {"previous day", "HST10", "Tue, 05 Mar 2024 03:02:00 -1000"},
        {"next day", "LINT-14", "Wed, 06 Mar 2024 03:02:00 +1400"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        useZone(row.zone);
        EXPECT_EQ(mailDate(sample), row.expected);
    }
}

TEST_F(MailHeaderTextTest, MessageIdsJoinThreeUnsignedNumbers) {
    EXPECT_EQ(messageId(1709643720, 1709647445, 5), "<1709643720.1709647445.5@varnolt.example>");
    EXPECT_EQ(messageId(0, static_cast<uint32_t>(-1), 0), "<0.4294967295.0@varnolt.example>");
}

} // namespace
} // namespace mailbox
