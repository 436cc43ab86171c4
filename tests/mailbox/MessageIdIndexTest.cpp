#include "mailbox/MessageIdIndex.h"

#include "mailbox/ImapClient.h"
#include "runtime/pruntime_error.h"
#include "tests/mailbox/PolicyScripts.h"
#include "tests/support/DovecotServer.h"
#include "tests/support/python_helpers.h"
#include "tests/support/run_process.h"

#include <gmock/gmock.h>

#include <memory>

namespace mailbox {
namespace {

using mailbox_testing::endpointOf;
using mailbox_testing::preauthGreeting;
using testing_support::DovecotServer;
using testing_support::ScriptedImapServer;

constexpr const char* user = "index-user";
constexpr const char* password = "index-Pass1";
constexpr const char* folder = "Skype chats";

// Another mail program working on the same folder (Python's imaplib): appends a mail with the
// Message-Id, expunges every mail with it, or deletes the folder and creates it anew before appending.
constexpr const char* otherClientScript = R"(
import imaplib, sys
host, port, user, secret, folder, action, message_id = sys.argv[1:8]
imap = imaplib.IMAP4(host, int(port))
imap.login(user, secret)
quoted = '"%s"' % folder
if action == 'recreate':
    assert imap.delete(quoted)[0] == 'OK'
    assert imap.create(quoted)[0] == 'OK'
if action in ('append', 'recreate'):
    mime = 'From: <other@varnolt.example>\r\nSubject: Other\r\nMessage-Id: %s\r\n\r\nHi\r\n' % message_id
    assert imap.append(quoted, None, None, mime.encode())[0] == 'OK'
if action == 'expunge':
    imap.select(quoted)
    for number in imap.search(None, 'HEADER', 'MESSAGE-ID', '"%s"' % message_id)[1][0].split():
        imap.store(number, '+FLAGS', '\\Deleted')
    assert imap.expunge()[0] == 'OK'
imap.logout()
)";

std::string messageText(const std::string& messageId) {
    return "From: <echo123@skype.invalid>\r\nSubject: Chat\r\nMessage-Id: " + messageId + "\r\n\r\nHello\r\n";
}

class MessageIdIndexTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dovecot_ = std::make_unique<DovecotServer>();
        dovecot_->addUser(user, password);
    }
    static void TearDownTestSuite() { dovecot_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(client_.connect({dovecot_->host(), dovecot_->imapPort(), false, dovecot_->caFile()}))
            << client_.lastError();
        ASSERT_TRUE(client_.login(user, password)) << client_.lastError();
        (void)client_.create(folder);
        const auto mails = client_.select(folder) ? client_.messageCount() : 0;
        if (mails > 0) {
            otherClient("recreate", "<left-over@varnolt.example>");
            otherClient("expunge", "<left-over@varnolt.example>");
        }
    }

    // Selects the folder as every save does.
    void select(const std::string& name = folder) {
        ASSERT_TRUE(client_.select(name)) << client_.lastError();
        index_.selected(name);
    }

    void append(const std::string& messageId) {
        const auto uid = client_.append(folder, messageText(messageId), {}, runtime::time(1700000000, 0));
        ASSERT_TRUE(uid) << client_.lastError();
        ASSERT_NE(*uid, 0u);
        index_.appended(messageId, *uid);
    }

    static void otherClient(const std::string& action, const std::string& messageId) {
        const auto result = testing_support::runProcess(
            {testing_support::debianPython, "-c", otherClientScript, dovecot_->host(),
             std::to_string(dovecot_->imapPort()), user, password, folder, action, messageId});
        ASSERT_EQ(result.exitCode, 0) << action << " " << messageId;
    }

    static std::unique_ptr<DovecotServer> dovecot_;
    ImapClient client_;
    MessageIdIndex index_{client_};
};

std::unique_ptr<DovecotServer> MessageIdIndexTest::dovecot_;

TEST_F(MessageIdIndexTest, FindsTheMailsTheFolderHeldAndThoseAppendedSinceIgnoringCase) {
    otherClient("append", "<held.1@varnolt.example>");
    otherClient("append", "<held.2@varnolt.example>");
    select();
    append("<ours@varnolt.example>");

    EXPECT_TRUE(index_.contains("<held.1@varnolt.example>"));
    EXPECT_TRUE(index_.contains("<HELD.2@Varnolt.Example>"));
    EXPECT_TRUE(index_.contains("<ours@varnolt.example>"));
    EXPECT_FALSE(index_.contains("<held.3@varnolt.example>"));
}

TEST_F(MessageIdIndexTest, AMailAnotherClientAppendedBetweenTwoSavesIsADuplicate) {
    select();
    append("<first@varnolt.example>");
    otherClient("append", "<theirs@varnolt.example>");
    // Our next mail gets a UID above theirs, which the next selection must still read.
    append("<second@varnolt.example>");
    select();

    EXPECT_TRUE(index_.contains("<theirs@varnolt.example>"));
    EXPECT_TRUE(index_.contains("<second@varnolt.example>"));
}

TEST_F(MessageIdIndexTest, AMailAnotherClientExpungedIsNoLongerFound) {
    select();
    append("<deleted@varnolt.example>");
    append("<kept@varnolt.example>");
    otherClient("expunge", "<deleted@varnolt.example>");
    select();

    EXPECT_FALSE(index_.contains("<deleted@varnolt.example>"));
    EXPECT_TRUE(index_.contains("<kept@varnolt.example>"));
}

TEST_F(MessageIdIndexTest, AFolderCreatedAnewUnderTheSameNameIsReadAgain) {
    select();
    append("<before@varnolt.example>");
    select("INBOX");
    // The new folder's first mail gets the UID our mail had in the old one.
    otherClient("recreate", "<after@varnolt.example>");
    select();

    EXPECT_FALSE(index_.contains("<before@varnolt.example>"));
    EXPECT_TRUE(index_.contains("<after@varnolt.example>"));
}

// What the index asks a server for: the folder's Message-Ids once, then only what arrived, and the UID of
// a hit.
TEST(MessageIdIndexScriptedTest, ReadsAFolderOnceThenOnlyWhatArrivedAndConfirmsAHit) {
    ScriptedImapServer server({preauthGreeting,
                               "C: {tag} SELECT {*}",
                               "S: * 2 EXISTS",
                               "S: * OK [UIDVALIDITY 7] UIDs valid",
                               "S: * OK [UIDNEXT 5] Predicted next UID",
                               "S: {tag} OK [READ-WRITE] SELECT completed",
                               "C: {tag} UID FETCH 1:* (UID BODY.PEEK[HEADER.FIELDS (MESSAGE-ID)])",
                               "S: * 1 FETCH (UID 2 BODY[HEADER.FIELDS (MESSAGE-ID)] {29}",
                               "S: Message-Id: <a@v.example>",
                               "S: ",
                               "S: )",
                               "S: * 2 FETCH (UID 4 BODY[HEADER.FIELDS (MESSAGE-ID)] {29}",
                               "S: Message-Id: <b@v.example>",
                               "S: ",
                               "S: )",
                               "S: {tag} OK Fetch completed",
                               "C: {tag} UID FETCH 4 UID",
                               "S: * 2 FETCH (UID 4)",
                               "S: {tag} OK Fetch completed",
                               "C: {tag} SELECT {*}",
                               "S: * 3 EXISTS",
                               "S: * OK [UIDVALIDITY 7] UIDs valid",
                               "S: * OK [UIDNEXT 6] Predicted next UID",
                               "S: {tag} OK [READ-WRITE] SELECT completed",
                               "C: {tag} UID FETCH 5:* (UID BODY.PEEK[HEADER.FIELDS (MESSAGE-ID)])",
                               "S: * 3 FETCH (UID 5 BODY[HEADER.FIELDS (MESSAGE-ID)] {29}",
                               "S: Message-Id: <c@v.example>",
                               "S: ",
                               "S: )",
                               "S: {tag} OK Fetch completed",
                               "C: {tag} UID FETCH 5 UID",
                               "S: * 3 FETCH (UID 5)",
                               "S: {tag} OK Fetch completed"});
    ImapClient client;
    ASSERT_TRUE(client.connect(endpointOf(server))) << client.lastError();
    MessageIdIndex index(client);

    ASSERT_TRUE(client.select(folder)) << client.lastError();
    index.selected(folder);
    EXPECT_FALSE(index.contains("<z@v.example>"));
    EXPECT_TRUE(index.contains("<b@v.example>"));
    ASSERT_TRUE(client.select(folder)) << client.lastError();
    index.selected(folder);
    EXPECT_TRUE(index.contains("<c@v.example>"));
    EXPECT_TRUE(server.waitUntilPlayed()) << server.mismatch();
}

struct fallback_case {
    const char* name;
    const char* greeting;
    const char* selectCode; // an untagged OK code of the SELECT answer
};

void PrintTo(const fallback_case& row, std::ostream* out) {
    *out << row.name;
}

class MessageIdIndexFallbackTest : public testing::TestWithParam<fallback_case> {};

TEST_P(MessageIdIndexFallbackTest, SearchesTheServerWhenItKeepsNoUidsForUs) {
    const fallback_case& row = GetParam();
    ScriptedImapServer server(
        {row.greeting, "C: {tag} SELECT {*}", "S: * 1 EXISTS", "S: * OK [UIDVALIDITY 7] UIDs valid",
         "S: * OK [UIDNEXT 5] Predicted next UID", std::string("S: * OK ") + row.selectCode,
         "S: {tag} OK [READ-WRITE] SELECT completed", "C: {tag} SEARCH HEADER MESSAGE-ID {*}<a@v.example>{*}",
         "S: * SEARCH 1", "S: {tag} OK SEARCH completed", "C: {tag} SEARCH HEADER MESSAGE-ID {*}",
         "S: {tag} NO Mailbox is locked"});
    ImapClient client;
    ASSERT_TRUE(client.connect(endpointOf(server))) << client.lastError();
    MessageIdIndex index(client);
    ASSERT_TRUE(client.select(folder)) << client.lastError();
    index.selected(folder);

    EXPECT_TRUE(index.contains("<a@v.example>"));
    EXPECT_THROW((void)index.contains("<b@v.example>"), runtime::pruntime_error);
    EXPECT_TRUE(server.waitUntilPlayed()) << server.mismatch();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MessageIdIndexFallbackTest,
    testing::Values(fallback_case{"NoUidPlus", "S: * PREAUTH [CAPABILITY IMAP4rev1] ready",
                                  "[UNSEEN 1] First"},
                    fallback_case{"UidsNotSticky", preauthGreeting, "[UIDNOTSTICKY] Non-persistent UIDs"}),
    [](const testing::TestParamInfo<fallback_case>& info) { return info.param.name; });

} // namespace
} // namespace mailbox
