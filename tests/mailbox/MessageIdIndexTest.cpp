#include "mailbox/MessageIdIndex.h"

#include "mailbox/ImapClient.h"
#include "mailbox/ImapMailStore.h"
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
    static void SetUpTestSuite() { dovecot_ = std::make_unique<DovecotServer>(); }
    static void TearDownTestSuite() { dovecot_.reset(); }

    // Each test has a mailbox of its own.
    void SetUp() override {
        user_ = testing::UnitTest::GetInstance()->current_test_info()->name();
        dovecot_->addUser(user_, password);
        ASSERT_TRUE(client_.connect({dovecot_->host(), dovecot_->imapPort(), false, dovecot_->caFile()}))
            << client_.lastError();
        ASSERT_TRUE(client_.login(user_, password)) << client_.lastError();
        ASSERT_TRUE(client_.create(folder)) << client_.lastError();
    }

    // Selects the folder as every save does.
    void select(const std::string& name = folder) { store_.select(name); }

    void append(const std::string& messageId) {
        ASSERT_NE(
            store_.append(folder, messageId, messageText(messageId), runtime::time(1700000000, 0), "test"),
            0u)
            << client_.lastError();
    }

    void otherClient(const std::string& action, const std::string& messageId) const {
        const auto result = testing_support::runProcess(
            {testing_support::debianPython, "-c", otherClientScript, dovecot_->host(),
             std::to_string(dovecot_->imapPort()), user_, password, folder, action, messageId});
        ASSERT_EQ(result.exitCode, 0) << action << " " << messageId;
    }

    static std::unique_ptr<DovecotServer> dovecot_;
    std::string user_;
    ImapClient client_;
    MessageIdIndex index_{client_};
    ImapMailStore store_{client_, index_};
};

std::unique_ptr<DovecotServer> MessageIdIndexTest::dovecot_;

TEST_F(MessageIdIndexTest, FindsTheMailsTheFolderHeldAndThoseAppendedSinceIgnoringCase) {
    otherClient("append", "<held.1@varnolt.example>");
    otherClient("append", "<held.2@varnolt.example>");
    select();
    append("<ours@varnolt.example>");

    EXPECT_TRUE(store_.contains("<held.1@varnolt.example>"));
    EXPECT_TRUE(store_.contains("<HELD.2@Varnolt.Example>"));
    EXPECT_TRUE(store_.contains("<ours@varnolt.example>"));
    EXPECT_FALSE(store_.contains("<held.3@varnolt.example>"));
}

TEST_F(MessageIdIndexTest, AMailAnotherClientAppendedBetweenTwoSavesIsADuplicate) {
    select();
    append("<first@varnolt.example>");
    otherClient("append", "<theirs@varnolt.example>");
    // Our next mail gets a UID above theirs, which the next selection must still read.
    append("<second@varnolt.example>");
    select();

    EXPECT_TRUE(store_.contains("<theirs@varnolt.example>"));
    EXPECT_TRUE(store_.contains("<second@varnolt.example>"));
}

TEST_F(MessageIdIndexTest, AMailAnotherClientExpungedIsNoLongerFound) {
    select();
    append("<deleted@varnolt.example>");
    append("<kept@varnolt.example>");
    otherClient("expunge", "<deleted@varnolt.example>");
    select();

    EXPECT_FALSE(store_.contains("<deleted@varnolt.example>"));
    EXPECT_TRUE(store_.contains("<kept@varnolt.example>"));
}

TEST_F(MessageIdIndexTest, AFolderCreatedAnewUnderTheSameNameIsReadAgain) {
    select();
    append("<before@varnolt.example>");
    select("INBOX");
    // The new folder's first mail gets the UID our mail had in the old one.
    otherClient("recreate", "<after@varnolt.example>");
    select();

    EXPECT_FALSE(store_.contains("<before@varnolt.example>"));
    EXPECT_TRUE(store_.contains("<after@varnolt.example>"));
}

// What a save asks the server for: a folder's Message-Ids once, then only what arrived, whether the folder
// stayed selected or was selected again; and the UID of a hit.
TEST(MessageIdIndexScriptedTest, ReadsAFolderOnceThenOnlyWhatArrivedAndConfirmsAHit) {
    ScriptedImapServer server(
        {preauthGreeting, "C: {tag} SELECT \"Skype chats\"", "S: * 2 EXISTS",
         "S: * OK [UIDVALIDITY 7] UIDs valid", "S: * OK [UIDNEXT 5] Predicted next UID",
         "S: {tag} OK [READ-WRITE] SELECT completed",
         "C: {tag} UID FETCH 1:* (UID BODY.PEEK[HEADER.FIELDS (MESSAGE-ID)])",
         "S: * 1 FETCH (UID 2 BODY[HEADER.FIELDS (MESSAGE-ID)] {29}", "S: Message-Id: <a@v.example>",
         "S: ", "S: )", "S: * 2 FETCH (UID 4 BODY[HEADER.FIELDS (MESSAGE-ID)] {29}",
         "S: Message-Id: <b@v.example>", "S: ", "S: )", "S: {tag} OK Fetch completed",
         "C: {tag} UID FETCH 4 UID", "S: * 2 FETCH (UID 4)", "S: {tag} OK Fetch completed",
         // Still selected: only what arrived, without selecting again.
         "C: {tag} UID FETCH 5:* (UID BODY.PEEK[HEADER.FIELDS (MESSAGE-ID)])", "S: * 3 EXISTS",
         "S: * 3 FETCH (UID 5 BODY[HEADER.FIELDS (MESSAGE-ID)] {29}", "S: Message-Id: <c@v.example>",
         "S: ", "S: )", "S: {tag} OK Fetch completed", "C: {tag} SELECT \"Skype calls\"", "S: * 0 EXISTS",
         "S: * OK [UIDVALIDITY 3] UIDs valid", "S: * OK [UIDNEXT 1] Predicted next UID",
         "S: {tag} OK [READ-WRITE] SELECT completed",
         // Selected again: from the UID after the last one read.
         "C: {tag} SELECT \"Skype chats\"", "S: * 4 EXISTS", "S: * OK [UIDVALIDITY 7] UIDs valid",
         "S: * OK [UIDNEXT 8] Predicted next UID", "S: {tag} OK [READ-WRITE] SELECT completed",
         "C: {tag} UID FETCH 6:* (UID BODY.PEEK[HEADER.FIELDS (MESSAGE-ID)])",
         "S: * 4 FETCH (UID 7 BODY[HEADER.FIELDS (MESSAGE-ID)] {29}", "S: Message-Id: <d@v.example>",
         "S: ", "S: )", "S: {tag} OK Fetch completed", "C: {tag} UID FETCH 5 UID", "S: * 3 FETCH (UID 5)",
         "S: {tag} OK Fetch completed", "C: {tag} UID FETCH 7 UID", "S: * 4 FETCH (UID 7)",
         "S: {tag} OK Fetch completed"});
    ImapClient client;
    ASSERT_TRUE(client.connect(endpointOf(server))) << client.lastError();
    MessageIdIndex index(client);
    ImapMailStore store(client, index);

    store.select(folder);
    EXPECT_FALSE(store.contains("<z@v.example>"));
    EXPECT_TRUE(store.contains("<b@v.example>"));
    store.select(folder);
    store.select("Skype calls");
    store.select(folder);
    EXPECT_TRUE(store.contains("<c@v.example>"));
    EXPECT_TRUE(store.contains("<d@v.example>"));
    EXPECT_TRUE(server.waitUntilPlayed()) << server.mismatch();
}

struct fallback_case {
    const char* name;
    const char* greeting;
    const char* selectCode;                      // an untagged OK code of the SELECT answer
    ScriptedImapServer::script capabilityAnswer; // when the greeting named no capabilities
};

void PrintTo(const fallback_case& row, std::ostream* out) {
    *out << row.name;
}

class MessageIdIndexFallbackTest : public testing::TestWithParam<fallback_case> {};

TEST_P(MessageIdIndexFallbackTest, SearchesTheServerWhenItKeepsNoUidsForUs) {
    const fallback_case& row = GetParam();
    ScriptedImapServer::script script = {row.greeting,
                                         "C: {tag} SELECT {*}",
                                         "S: * 1 EXISTS",
                                         "S: * OK [UIDVALIDITY 7] UIDs valid",
                                         "S: * OK [UIDNEXT 5] Predicted next UID",
                                         std::string("S: * OK ") + row.selectCode,
                                         "S: {tag} OK [READ-WRITE] SELECT completed"};
    script.insert(script.end(), row.capabilityAnswer.begin(), row.capabilityAnswer.end());
    for (const char* line : {"C: {tag} SEARCH HEADER MESSAGE-ID {*}<a@v.example>{*}", "S: * SEARCH 1",
                             "S: {tag} OK SEARCH completed", "C: {tag} SEARCH HEADER MESSAGE-ID {*}",
                             "S: {tag} NO Mailbox is locked"})
        script.emplace_back(line);
    ScriptedImapServer server(script);
    ImapClient client;
    ASSERT_TRUE(client.connect(endpointOf(server))) << client.lastError();
    MessageIdIndex index(client);
    index.select(folder);

    EXPECT_TRUE(index.contains("<a@v.example>"));
    EXPECT_THROW((void)index.contains("<b@v.example>"), runtime::pruntime_error);
    EXPECT_TRUE(server.waitUntilPlayed()) << server.mismatch();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MessageIdIndexFallbackTest,
    testing::Values(
        fallback_case{"NoUidPlus", "S: * PREAUTH [CAPABILITY IMAP4rev1] ready", "[UNSEEN 1] First", {}},
        fallback_case{"UidsNotSticky", preauthGreeting, "[UIDNOTSTICKY] Non-persistent UIDs", {}},
        fallback_case{"NoCapabilitiesListed",
                      "S: * PREAUTH ready",
                      "[UNSEEN 1] First",
                      {"C: {tag} CAPABILITY", "S: {tag} OK done"}}),
    [](const testing::TestParamInfo<fallback_case>& info) { return info.param.name; });

} // namespace
} // namespace mailbox
