#include "mailbox/ImapServer.h"

#include "mailbox/SmtpForwarder.h"
#include "tests/mailbox/ForwardingEvents.h"
#include "tests/mailbox/ImapServerRig.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/SmtpServer.h"
#include "tests/support/read_mail.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

#include <gmock/gmock.h>

#include <fstream>

namespace mailbox {
namespace {

using namespace mailbox_testing;
using testing_support::SmtpServer;

constexpr int64_t sampleSeconds = 1709643720; // 2024-03-05 13:02:00 UTC

// Writes the newest mail of a folder, as an independent client (Python's imaplib) fetches it, to a file.
constexpr const char* fetchScript = R"(
import imaplib, sys
host, port, user, secret, folder, target = sys.argv[1:7]
imap = imaplib.IMAP4(host, int(port))
imap.login(user, secret)
imap.select('"%s"' % folder, readonly=True)
newest = imap.search(None, 'ALL')[1][0].split()[-1]
open(target, 'wb').write(imap.fetch(newest, '(BODY.PEEK[])')[1][0][1])
imap.logout()
)";

class ImapServerForwardTest : public mailbox_testing::DovecotTest {
protected:
    void TearDown() override {
        rig_.reset();
        for (const std::string& line : log_.lines())
            EXPECT_THAT(line, Not(HasSubstr(password)));
        DovecotTest::TearDown();
    }

    // A worker logged in to the test's Dovecot user that forwards through an SMTP server which knows the
    // user with the given password; mailAddress is the owner's address given for the plain login name.
    void startWith(const std::string& smtpPassword, const std::string& mailAddress = {}) {
        smtp_ = std::make_unique<SmtpServer>(
            SmtpServer::options{SmtpServer::security::StartTls, user_, smtpPassword, {}});
        core::MailServerData mailServer = custom(false);
        mailServer.recordingLimit = 1 << 20;
        mailServer.smtpHost = smtp_->host();
        mailServer.smtpPort = smtp_->port();
        mailServer.smtpSecurity = core::SmtpSecurity::Tls;
        imap_server_options options = trustingTheTestCa();
        options.forwarder = std::make_shared<SmtpForwarder>(events_, forwardingTray_, smtp_->caFile());
        options.measureDuration = [](const std::filesystem::path&) { return 100; };
        options.mailAddress = mailAddress;
        rig_ = std::make_unique<mailbox_testing::WorkerRig>(mailServer, std::move(options));
        rig_->server->login({user_, password, false, {}, {}}, false);
        ASSERT_TRUE(rig_->reaches(StatusCode::LoggedIn)) << rig_->server->getStatus().text;
    }

    [[nodiscard]] bool forwardCalls(size_t count) const {
        return waitFor([this, count] { return events_.calls().size() >= count; });
    }

    [[nodiscard]] std::vector<std::string> storedCopy(const std::string& folder) const {
        const auto file = folder_ / "stored.eml";
        const auto fetched = testing_support::runProcess(
            {"/usr/bin/python3", "-c", fetchScript, dovecot_->host(), std::to_string(dovecot_->imapPort()),
             user_, password, folder, file.string()});
        EXPECT_EQ(fetched.exitCode, 0) << fetched.output;
        return testing_support::readMail(file);
    }

    // The forwarded mail says what the stored one says, except for its sender and recipients.
    void expectForwardedCopyOf(const std::vector<std::string>& stored, int n, const std::string& to) const {
        const auto forwarded = testing_support::readMail(smtp_->messageFile(n));
        ASSERT_EQ(forwarded.size(), stored.size());
        EXPECT_EQ(forwarded[0], "From: " + user_ + "@varnolt.example");
        EXPECT_EQ(forwarded[1], "To: " + to);
        for (size_t i = 2; i < stored.size(); ++i)
            EXPECT_EQ(forwarded[i], stored[i]);
    }

    [[nodiscard]] static core::ChatPtr chat(const std::string& forwards) {
        return chatFromAnna("Hello <there> & bye", sampleSeconds, forwards);
    }

    [[nodiscard]] core::CallRecordPtr call(const std::string& forwards) const {
        core::CallRecordPtr made = core::newCallRecord(77);
        made->networkKey = skypeKey;
        made->startTime = runtime::time(sampleSeconds, 0);
        made->durationSeconds = 100;
        made->direction = core::CallDirection::Outgoing;
        made->participants.setOwnUser("me.handle", "Me");
        made->participants.add({"anna.k", "Anna", {}});
        std::string bytes;
        for (int value = 0; value < 4096; ++value)
            bytes += static_cast<char>(value * 7 % 256);
        std::ofstream(recordingFile(), std::ios::binary) << bytes;
        made->recordingFiles.push_back(recordingFile());
        made->forwards = forwards;
        return made;
    }

    [[nodiscard]] std::filesystem::path recordingFile() const { return folder_ / "solo.mp3"; }

    [[nodiscard]] bool callAcks(size_t count) const {
        return waitFor([this, count] {
            const auto calls = rig_->handler.calls();
            return static_cast<size_t>(std::count(calls.begin(), calls.end(), "call ack")) >= count;
        });
    }

    testing_support::CapturedLog log_;
    testing_support::temp_dir folder_;
    mailbox_testing::ForwardingEvents events_;
    core::TrayIndicator forwardingTray_;
    std::unique_ptr<SmtpServer> smtp_;
    std::unique_ptr<mailbox_testing::WorkerRig> rig_;
};

TEST_F(ImapServerForwardTest, AStoredChatIsForwardedAndSoIsItsDuplicate) {
    startWith(password);
    const core::ChatPtr saved = chat("friend@example.com, other@example.org");

    rig_->server->saveChats({saved});
    ASSERT_TRUE(forwardCalls(1));
    rig_->server->saveChats({saved});
    ASSERT_TRUE(forwardCalls(2));

    EXPECT_THAT(events_.calls(), ElementsAre("forwarded", "forwarded"));
    ASSERT_EQ(smtp_->receivedCount(), 2);
    const auto stored = storedCopy("Skype chats");
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        expectForwardedCopyOf(stored, n, "friend@example.com, other@example.org");
    }
}

TEST_F(ImapServerForwardTest, AStoredRecordingIsForwardedWithItsAttachmentButItsDuplicateIsNot) {
    startWith(password);
    const core::CallRecordPtr recorded = call("friend@example.com");

    rig_->server->saveRecording(recorded);
    ASSERT_TRUE(callAcks(1));
    rig_->server->saveRecording(recorded);
    ASSERT_TRUE(callAcks(2));

    EXPECT_THAT(events_.calls(), ElementsAre("forwarded"));
    ASSERT_EQ(smtp_->receivedCount(), 1);
    const auto stored = storedCopy("Skype calls");
    expectForwardedCopyOf(stored, 1, "friend@example.com");
    EXPECT_EQ(stored.back(), "part audio/mpeg solo.mp3 " + testing_support::sha256Of(recordingFile()));
}

// A self-hosted server's plain login name is no address; the one given for the server is the stored mail's
// recipient and the forwarded mail's sender.
TEST_F(ImapServerForwardTest, APlainLoginNameTakesTheOwnersAddressGivenForTheServer) {
    startWith(password, "owner@example.org");
    rig_->server->saveChats({chat("friend@example.com")});
    ASSERT_TRUE(forwardCalls(1));

    const auto stored = storedCopy("Skype chats");
    EXPECT_THAT(stored, testing::Contains("To: owner@example.org"));
    const auto forwarded = testing_support::readMail(smtp_->messageFile(1));
    ASSERT_FALSE(forwarded.empty());
    EXPECT_EQ(forwarded[0], "From: owner@example.org");
    std::ifstream envelope(smtp_->envelopeFile(1));
    const std::string envelopeText((std::istreambuf_iterator<char>(envelope)),
                                   std::istreambuf_iterator<char>());
    EXPECT_THAT(envelopeText, HasSubstr(R"("from": "owner@example.org")"));
}

TEST_F(ImapServerForwardTest, AFailedForwardTellsTheObserverAndKeepsTheStoredChat) {
    startWith("another-password");
    const core::ChatPtr saved = chat("friend@example.com");

    rig_->server->saveChats({saved});
    ASSERT_TRUE(forwardCalls(1));

    EXPECT_THAT(
        events_.calls(),
        ElementsAre("failed:Failed to forward Skype chat.\nYou still can forward it directly from your "
                    "mailbox.\nMail name : " +
                    storedCopy("Skype chats")[2].substr(std::string("Subject: ").size())));
    EXPECT_THAT(rig_->handler.calls(), testing::Contains("chat ack"));
    EXPECT_EQ(smtp_->receivedCount(), 0);
    EXPECT_EQ(rig_->server->getStatus().code, StatusCode::LoggedIn);
}

} // namespace
} // namespace mailbox
