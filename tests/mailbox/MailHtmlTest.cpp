#include "mailbox/MailHtml.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <ctime>

namespace mailbox {
namespace {

using testing::HasSubstr;
using testing::Not;

constexpr int64_t sampleSeconds = 1709643720; // 2024-03-05 13:02:00 UTC

class MailHtmlTest : public testing::Test {
protected:
    void SetUp() override {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
        participants.setOwnUser("me.handle", "Me");
    }

    static core::MessagePtr received(int64_t offset, std::string text, std::string handle, std::string name) {
        core::MessagePtr message =
            core::newMessage({sampleSeconds + offset, 0}, std::move(text), core::MessageDirection::Received);
        message->author = core::Contact(std::move(handle), std::move(name), 5);
        return message;
    }

    static std::string row(const char* clock, const char* colour, const char* name, const char* body) {
        return std::string(
                   "<tr><td valign=\"top\" align=\"right\" nowrap><font color=\"gray\" size=\"-1\">") +
               clock +
               "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</font></td><td valign=\"top\" align=\"left\"><b><font "
               "color=\"" +
               colour + "\" size=\"-1\">" + name + ":&nbsp;</font></b><font size=\"-1\">" + body +
               "</font></td></tr>\n";
    }

    core::Participants participants;
};

TEST_F(MailHtmlTest, ParticipantsTableListsTheOwnUserFirstAndTheTypeOnlyWhenGiven) {
    participants.add({"anna.k", "Anna", {}});
    participants.add({"bob", "", {}});
    const std::string head = "<table bgcolor=#7fd6f7 width=100% cellpadding=5><tr><td><font size=\"-1\"><b>"
                             "Participants: <font color=\"red\" size=\"-1\">Me</font><font size=\"-1\">, "
                             "</font><font color=\"blue\" size=\"-1\">Anna</font><font size=\"-1\">, "
                             "</font><font color=\"blue\" size=\"-1\">bob</font></b></font><br><font "
                             "size=\"-1\"><b>Duration: 1:02:05</b></font>";
    EXPECT_EQ(participantsTable(participants, "1:02:05", ""), head + "</td></tr></table><br>");
    EXPECT_EQ(participantsTable(participants, "1:02:05", "Incoming"),
              head + "<br><font size=\"-1\"><b>Type: Incoming</b></font></td></tr></table><br>");
}

TEST_F(MailHtmlTest, RemoteTextsCannotAddMarkup) {
    const struct {
        const char* name;
        std::string text;
        std::string asName; // names are escaped only
        std::string asBody; // message bodies and notes keep their line breaks
    } rows[] = {
        {"markup characters", "<b>\"Tom\" & Jerry</b>", "&lt;b&gt;&quot;Tom&quot; &amp; Jerry&lt;/b&gt;",
         "&lt;b&gt;&quot;Tom&quot; &amp; Jerry&lt;/b&gt;"},
        {"line feeds", "one\ntwo\n", "one\ntwo\n", "one<br>two<br>"},
        {"apostrophe and non-ascii stay",
         "it's Gr\xc3\xbc\xc3\x9f"
         "e",
         "it's Gr\xc3\xbc\xc3\x9f"
         "e",
         "it's Gr\xc3\xbc\xc3\x9f"
         "e"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        core::Participants named;
        named.setOwnUser("me.handle", r.text);
        named.add({"x", r.text, {}});
        const std::string table = participantsTable(named, "-----", "");
        EXPECT_THAT(table, HasSubstr("<font color=\"red\" size=\"-1\">" + r.asName + "</font>"));
        EXPECT_THAT(table, HasSubstr("<font color=\"blue\" size=\"-1\">" + r.asName + "</font>"));

        EXPECT_EQ(messagesTable({received(0, r.text, "x", r.text)}, named),
                  "<table>" + row("13:02:00", "blue", r.asName.c_str(), r.asBody.c_str()) + "</table>");
        EXPECT_THAT(notesBlock(r.text),
                    HasSubstr("<font color=\"blue\" size=\"-1\">" + r.asBody + "</font>"));
    }
}

TEST_F(MailHtmlTest, MessageRowsNameTheAuthorOrTheOwnUser) {
    core::MessagePtr sent = core::newMessage({sampleSeconds + 5, 0}, "hi", core::MessageDirection::Sent);
    sent->author = core::Contact("me.handle", "Someone else", 5);
    const core::MessageList messages = {received(0, "hello", "anna.k", "Anna"), sent,
                                        received(3725, "bye", "anna.k", "")};
    EXPECT_EQ(messagesTable(messages, participants),
              "<table>" + row("13:02:00", "blue", "Anna", "hello") + row("13:02:05", "red", "Me", "hi") +
                  row("14:04:05", "blue", "anna.k", "bye") + "</table>");
}

TEST_F(MailHtmlTest, AWindowKeepsTheMessagesBetweenItsEndsInclusive) {
    core::MessageList messages;
    for (const int64_t offset : {9, 10, 15, 20, 21})
        messages.push_back(received(offset, std::to_string(offset), "x", ""));
    const TimeWindow window{{sampleSeconds + 10, 0}, {sampleSeconds + 20, 0}};
    const std::string table = messagesTable(messages, participants, window);
    for (const char* kept : {">10<", ">15<", ">20<"})
        EXPECT_THAT(table, HasSubstr(kept));
    for (const char* dropped : {">9<", ">21<"})
        EXPECT_THAT(table, Not(HasSubstr(dropped)));
}

TEST_F(MailHtmlTest, NotesBlockAndFootersAreFixedTexts) {
    EXPECT_EQ(notesBlock("call me\nlater"),
              "<table bgcolor=#faf8cc width=100% cellpadding=5><tr><td><font size=\"-1\"><b>Call "
              "notes:</b></font><br><b><font color=\"blue\" size=\"-1\">call me<br>later</font></b></td></tr>"
              "</table><br>");
    EXPECT_EQ(savedByFooter(),
              "<br><b><font size=\"-2\"><span style=\"background-color:#ffc304;font-family:"
              "Comic Sans MS\">Saved by&nbsp;<a href=\"https://varnolt.example/\">Varnolt</a>"
              "</span></font></b>");
    EXPECT_EQ(recordedByFooter(),
              "<br><b><font size=\"-2\"><span style=\"background-color:#fad163;font-family:"
              "Comic Sans MS\">Recorded by&nbsp;<a href=\"https://varnolt.example/\">"
              "Varnolt</a></span></font></b>");
}

} // namespace
} // namespace mailbox
