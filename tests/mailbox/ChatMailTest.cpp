#include "mailbox/ChatMail.h"

#include "runtime/base64.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <ctime>

namespace mailbox {
namespace {

using testing::HasSubstr;
using testing::Not;

constexpr int64_t sampleSeconds = 1709643720; // 2024-03-05 13:02:00 UTC

std::string skypeAddress(const std::string& handle) {
    return handle + "@skype.invalid";
}

class ChatMailTest : public testing::Test {
protected:
    void SetUp() override {
        ::setenv("TZ", "CET-1", 1);
        ::tzset();
    }
    void TearDown() override {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
    }

    void addMessage(int64_t offset, uint32_t milliseconds, std::string text, core::MessageDirection direction,
                    int32_t authorKey = 5) {
        core::MessagePtr message =
            core::newMessage({sampleSeconds + offset, milliseconds}, std::move(text), direction);
        message->author = direction == core::MessageDirection::Received
                              ? core::Contact("anna.k", "Anna", authorKey)
                              : core::Contact("me.handle", "", authorKey);
        chat->addMessage(message);
    }

    void setOthers(std::initializer_list<core::Participant> others) {
        core::Participants participants;
        participants.setOwnUser("me.handle", "Me");
        for (const core::Participant& other : others)
            participants.add(other);
        chat->setParticipants(participants);
    }

    [[nodiscard]] ChatMail mail() const { return ChatMail(*chat, "owner@example.com", skypeAddress); }

    static std::string header(const std::string& mime, const std::string& name) {
        const size_t start = mime.find("\r\n" + name + ": ");
        if (start == std::string::npos)
            return mime.starts_with(name + ": ")
                       ? mime.substr(name.size() + 2, mime.find("\r\n") - name.size() - 2)
                       : "(none)";
        const size_t value = start + name.size() + 4;
        return mime.substr(value, mime.find("\r\n", value) - value);
    }

    core::ChatPtr chat = core::newChat();
};

TEST_F(ChatMailTest, ATwoMessageChatIsStoredAsThisExactMimeText) {
    setOthers({{"anna.k", "Anna", {}}});
    addMessage(0, 400, "Hi <there>", core::MessageDirection::Received);
    addMessage(65, 0, "See you & bye\nSoon", core::MessageDirection::Sent);

    const std::string html =
        "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\"></head><body>"
        "<table bgcolor=#7fd6f7 width=100% cellpadding=5><tr><td><font size=\"-1\"><b>Participants: <font "
        "color=\"red\" size=\"-1\">Me</font><font size=\"-1\">, </font><font color=\"blue\" "
        "size=\"-1\">Anna</font></b></font><br><font size=\"-1\"><b>Duration: 0:01:05</b></font>"
        "</td></tr></table><br>"
        "<table>"
        "<tr><td valign=\"top\" align=\"right\" nowrap><font color=\"gray\" "
        "size=\"-1\">14:02:00&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</font></td><td valign=\"top\" "
        "align=\"left\"><b><font color=\"blue\" size=\"-1\">Anna:&nbsp;</font></b><font size=\"-1\">Hi "
        "&lt;there&gt;</font></td></tr>\n"
        "<tr><td valign=\"top\" align=\"right\" nowrap><font color=\"gray\" "
        "size=\"-1\">14:03:05&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</font></td><td valign=\"top\" "
        "align=\"left\"><b><font color=\"red\" size=\"-1\">Me:&nbsp;</font></b><font size=\"-1\">See you "
        "&amp; bye<br>Soon</font></td></tr>\n"
        "</table>"
        "<br><b><font size=\"-2\"><span style=\"background-color:#ffc304;font-family:Comic Sans MS\">Saved "
        "by&nbsp;<a href=\"https://varnolt.example/\">Varnolt</a></span></font></b>"
        "</body></html>";
    const std::string expected = "Date: Tue, 05 Mar 2024 14:02:00 +0100\r\n"
                                 "To: owner@example.com\r\n"
                                 "From: =?utf-8?B?QW5uYQ==?= <anna.k@skype.invalid>\r\n"
                                 "Subject: Skype chat\r\n"
                                 "Message-Id: <1709643720.1709643785.5@varnolt.example>\r\n"
                                 "MIME-Version: 1.0\r\n"
                                 "Content-Type: text/html; charset=utf-8\r\n"
                                 "Content-Transfer-Encoding: base64\r\n"
                                 "\r\n" +
                                 runtime::base64Encode(html) + "\r\n";

    const ChatMail composed = mail();
    EXPECT_EQ(composed.html(), html);
    EXPECT_EQ(composed.mimeText(), expected);
    EXPECT_EQ(composed.messageId(), "<1709643720.1709643785.5@varnolt.example>");
}

TEST_F(ChatMailTest, SubjectsNameGroupChatsAndCarryTheEncodedTopic) {
    const struct {
        const char* name;
        std::vector<core::Participant> others;
        std::string topic;
        std::string expected;
    } rows[] = {
        {"one to one without topic", {{"anna.k", "Anna", {}}}, "", "Skype chat"},
        {"nobody else", {}, "", "Skype chat"},
        {"one to one with topic", {{"anna.k", "Anna", {}}}, "Plans", "Skype chat: =?utf-8?B?UGxhbnM=?="},
        {"group with topic",
         {{"anna.k", "Anna", {}}, {"bob", "", {}}},
         "Plans",
         "Skype group chat: =?utf-8?B?UGxhbnM=?="},
        {"line feed in topic stays inside the encoded word",
         {{"anna.k", "", {}}, {"bob", "", {}}, {"carl", "", {}}},
         "a\r\nBcc: x",
         "Skype group chat: =?utf-8?B?YQ0KQmNjOiB4?="},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        chat = core::newChat();
        core::Participants participants;
        for (const core::Participant& other : row.others)
            participants.add(other);
        chat->setParticipants(participants);
        chat->setTopic(row.topic);
        addMessage(0, 0, "x", core::MessageDirection::Sent);
        const std::string mime = mail().mimeText();
        EXPECT_EQ(header(mime, "Subject"), row.expected);
    }
}

TEST_F(ChatMailTest, FromHeaderNamesTheFirstOtherParticipant) {
    const struct {
        const char* name;
        std::vector<core::Participant> others;
        std::string expected;
    } rows[] = {
        {"display name",
         {{"anna.k", "Anna", {}}, {"bob", "Bob", {}}},
         "=?utf-8?B?QW5uYQ==?= <anna.k@skype.invalid>"},
        {"no display name", {{"anna.k", "", {}}}, "<anna.k@skype.invalid>"},
        {"nobody else", {}, "<unknown>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        chat = core::newChat();
        core::Participants participants;
        for (const core::Participant& other : row.others)
            participants.add(other);
        chat->setParticipants(participants);
        addMessage(0, 0, "x", core::MessageDirection::Sent);
        EXPECT_EQ(header(mail().mimeText(), "From"), row.expected);
    }
}

TEST_F(ChatMailTest, ASingleMessageChatHasNoDurationAndEqualTimesInItsMessageId) {
    setOthers({{"anna.k", "Anna", {}}});
    addMessage(0, 999, "only", core::MessageDirection::Received, 7);
    const ChatMail composed = mail();
    EXPECT_EQ(composed.messageId(), "<1709643720.1709643720.7@varnolt.example>");
    EXPECT_THAT(composed.html(), HasSubstr("<b>Duration: -----</b>"));
}

TEST_F(ChatMailTest, NotesAppearAboveTheMessages) {
    setOthers({{"anna.k", "Anna", {}}});
    addMessage(0, 0, "x", core::MessageDirection::Sent);
    EXPECT_THAT(mail().html(), Not(HasSubstr("Call notes:")));
    chat->setNotes(L"Budget \u00fcber alles\nnext week");
    const std::string html = mail().html();
    EXPECT_THAT(html, HasSubstr("<font color=\"blue\" size=\"-1\">Budget \xc3\xbc"
                                "ber alles<br>next "
                                "week</font></b></td></tr></table><br><table><tr>"));
}

TEST_F(ChatMailTest, TheOwnerAddressCannotAddHeaders) {
    setOthers({{"anna.k", "Anna", {}}});
    addMessage(0, 0, "x", core::MessageDirection::Sent);
    const std::string mime =
        ChatMail(*chat, "owner@example.com\r\nBcc: x@example.com", skypeAddress).mimeText();
    EXPECT_EQ(header(mime, "To"), "owner@example.comBcc: x@example.com");
    EXPECT_EQ(header(mime, "Bcc"), "(none)");
}

TEST_F(ChatMailTest, ALongChatKeepsItsBodyOnOneLine) {
    setOthers({{"anna.k", "Anna", {}}});
    for (int i = 0; i < 100; ++i)
        addMessage(i, 0, std::string(100, 'a' + static_cast<char>(i % 26)), core::MessageDirection::Received);
    const ChatMail composed = mail();
    const std::string mime = composed.mimeText();
    const std::string body = mime.substr(mime.find("\r\n\r\n") + 4);
    ASSERT_GT(body.size(), 10000u);
    EXPECT_EQ(body.find('\n'), body.size() - 1);
    EXPECT_TRUE(body.ends_with("\r\n"));
    EXPECT_EQ(runtime::base64Decode(body), composed.html());
}

} // namespace
} // namespace mailbox
