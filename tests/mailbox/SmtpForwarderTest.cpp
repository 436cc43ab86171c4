#include "mailbox/SmtpForwarder.h"

#include "mailbox/SmtpCallback.h"

#include "core/TrayIndicator.h"
#include "runtime/base64.h"
#include "tests/mailbox/ForwardingEvents.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/HostilePeer.h"
#include "tests/support/SmtpServer.h"
#include "tests/support/read_mail.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

#include <gmock/gmock.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

namespace mailbox {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing_support::SmtpServer;

constexpr const char* user = "anna.user";
constexpr const char* secretPassword = "pa55-Word-9";
constexpr const char* accessToken = "ya29.token-Abc123";
constexpr const char* owner = "anna.user@varnolt.example";
constexpr const char* failure = "Failed to forward Skype chat.\nYou still can forward it directly from your "
                                "mailbox.\nMail name : Skype chat with Bob";

// Every byte value, so that a transfer that changes any byte shows.
std::string attachmentBytes() {
    std::string bytes;
    for (int round = 0; round < 2; ++round) {
        for (int value = 0; value < 256; ++value)
            bytes += static_cast<char>(value);
    }
    return bytes;
}

std::string foldedBase64(const std::string& bytes) {
    const std::string encoded = runtime::base64Encode(bytes);
    std::string folded;
    for (size_t at = 0; at < encoded.size(); at += 76)
        folded += encoded.substr(at, 76) + "\r\n";
    return folded;
}

// A stored chat as the mailbox holds it, with a line that SMTP must dot-stuff and an attachment.
std::string storedMail() {
    return "From: Anna <anna.user@varnolt.example>\r\n"
           "To: Bob <bob@skype.invalid>\r\n"
           "Subject: Skype chat with Bob\r\n"
           "Date: Tue, 05 Mar 2024 13:02:00 +0000\r\n"
           "Message-Id: <20240305130200.42@varnolt.example>\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: multipart/mixed; boundary=\"part-boundary\"\r\n"
           "\r\n"
           "--part-boundary\r\n"
           "Content-Type: text/plain; charset=utf-8\r\n"
           "\r\n"
           "Hello Bob\r\n"
           ".a line that starts with a dot\r\n"
           "--part-boundary\r\n"
           "Content-Type: audio/mpeg; name=\"call.mp3\"\r\n"
           "Content-Disposition: attachment; filename=\"call.mp3\"\r\n"
           "Content-Transfer-Encoding: base64\r\n"
           "\r\n" +
           foldedBase64(attachmentBytes()) + "--part-boundary--\r\n";
}

std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

struct account_row {
    core::SmtpSecurity security;
    bool oauth;
    std::string password;
    std::string token;
};

// An OAuth account signs in to SMTP with its address, any other with its user name as entered.
SmtpServer::options serverFor(SmtpServer::security security, const account_row& row) {
    return {security, row.oauth ? owner : user, secretPassword, accessToken};
}

forwarding_account accountFor(const SmtpServer& server, const account_row& row) {
    forwarding_account account;
    account.login = {user, row.password, row.oauth, row.token, {}};
    account.mailServer.smtpHost = server.host();
    account.mailServer.smtpPort = server.port();
    account.mailServer.smtpSecurity = row.security;
    account.ownerAddress = owner;
    return account;
}

class SmtpForwarderTest : public testing::Test {
protected:
    void TearDown() override {
        for (const std::string& line : log.lines()) {
            EXPECT_THAT(line, Not(HasSubstr(secretPassword)));
            EXPECT_THAT(line, Not(HasSubstr(accessToken)));
            EXPECT_THAT(line, Not(HasSubstr(runtime::base64Encode(accessToken))));
        }
    }

    void forward(const SmtpServer& server, const account_row& row, const std::filesystem::path& caFile) {
        SmtpForwarder forwarder(events, tray, caFile);
        forwarder.forward(accountFor(server, row), "first@example.com; Second <second@example.org>",
                          "Skype chat with Bob", storedMail(), "Skype chat");
    }

    testing_support::CapturedLog log;
    mailbox_testing::ForwardingEvents events;
    core::TrayIndicator tray;
};

TEST_F(SmtpForwarderTest, EachSecurityDeliversTheMailReaddressedAndOtherwiseIntact) {
    struct row {
        const char* name;
        SmtpServer::security server;
        account_row account;
    };
    const row rows[] = {
        {"0: plain SMTP", SmtpServer::security::Plain, {core::SmtpSecurity::None, false, secretPassword, {}}},
        {"1: TLS from the first byte",
         SmtpServer::security::ImplicitTls,
         {core::SmtpSecurity::Ssl, false, secretPassword, {}}},
        {"2: STARTTLS", SmtpServer::security::StartTls, {core::SmtpSecurity::Tls, false, secretPassword, {}}},
        {"2: STARTTLS, OAuth token",
         SmtpServer::security::StartTls,
         {core::SmtpSecurity::Tls, true, {}, accessToken}},
    };
    testing_support::temp_dir folder;
    std::ofstream(folder / "original.eml", std::ios::binary) << storedMail();
    std::ofstream(folder / "attachment.mp3", std::ios::binary) << attachmentBytes();
    const auto original = testing_support::readMail(folder / "original.eml");
    for (const row& row : rows) {
        SCOPED_TRACE(row.name);
        const SmtpServer server(serverFor(row.server, row.account));
        const size_t before = events.calls().size();

        forward(server, row.account, server.caFile());

        ASSERT_EQ(events.calls().size(), before + 1);
        EXPECT_EQ(events.calls().back(), "forwarded");
        ASSERT_EQ(server.receivedCount(), 1);
        EXPECT_EQ(
            fileText(server.envelopeFile(1)),
            R"({"from": "anna.user@varnolt.example", "to": ["first@example.com", "second@example.org"]})");
        const auto forwarded = testing_support::readMail(server.messageFile(1));
        ASSERT_EQ(forwarded.size(), original.size());
        EXPECT_EQ(forwarded[0], "From: anna.user@varnolt.example");
        EXPECT_EQ(forwarded[1], "To: first@example.com, Second <second@example.org>");
        for (size_t i = 2; i < original.size(); ++i)
            EXPECT_EQ(forwarded[i], original[i]) << "subject, date, message id and parts stay";
        EXPECT_EQ(forwarded.back(),
                  "part audio/mpeg call.mp3 " + testing_support::sha256Of(folder / "attachment.mp3"));
        EXPECT_THAT(fileText(server.messageFile(1)), HasSubstr("\r\n.a line that starts with a dot\r\n"));
    }
}

TEST_F(SmtpForwarderTest, ARefusedForwardSendsNothingAndTellsTheObserver) {
    struct row {
        const char* name;
        SmtpServer::security server;
        account_row account;
        bool trustTestCa;
        const char* logLine;
        bool certificateForAnotherName = false;
    };
    const row rows[] = {
        {"STARTTLS asked for, server offers none",
         SmtpServer::security::Plain,
         {core::SmtpSecurity::Tls, false, secretPassword, {}},
         true,
         "E ImapServer::doForward() SendEmail failed: "},
        {"certificate not trusted",
         SmtpServer::security::ImplicitTls,
         {core::SmtpSecurity::Ssl, false, secretPassword, {}},
         false,
         "E ImapServer::doForward() SendEmail failed: "},
        {"certificate for another name",
         SmtpServer::security::ImplicitTls,
         {core::SmtpSecurity::Ssl, false, secretPassword, {}},
         true,
         "E ImapServer::doForward() SendEmail failed: ",
         true},
        {"STARTTLS certificate for another name",
         SmtpServer::security::StartTls,
         {core::SmtpSecurity::Tls, false, secretPassword, {}},
         true,
         "E ImapServer::doForward() SendEmail failed: ",
         true},
        {"wrong password",
         SmtpServer::security::StartTls,
         {core::SmtpSecurity::Tls, false, "wrong", {}},
         true,
         "E ImapServer::doForward() SendEmail failed: "},
        {"token refused",
         SmtpServer::security::StartTls,
         {core::SmtpSecurity::Tls, true, {}, "expired-token"},
         true,
         "E ImapServer::doForward() oauth failed: 535 5.7.8 Username and Password not accepted"},
    };
    for (const row& row : rows) {
        SCOPED_TRACE(row.name);
        SmtpServer::options settings = serverFor(row.server, row.account);
        if (row.certificateForAnotherName)
            settings.certificateNames = {"mail.example"};
        const SmtpServer server(settings);
        const size_t before = events.calls().size();

        forward(server, row.account, row.trustTestCa ? server.caFile() : std::filesystem::path());

        ASSERT_EQ(events.calls().size(), before + 1);
        EXPECT_EQ(events.calls().back(), std::string("failed:") + failure);
        EXPECT_EQ(server.receivedCount(), 0);
        const auto lines = log.lines();
        EXPECT_THAT(lines, Contains(testing::StartsWith(row.logLine)));
        EXPECT_EQ(lines.back(), "D ImapServer::doForward() done");
    }
}

TEST_F(SmtpForwarderTest, AMailThatCannotBeReaddressedIsReportedAsNotForwarded) {
    const SmtpServer server({SmtpServer::security::StartTls, user, secretPassword, {}});
    SmtpForwarder forwarder(events, tray, server.caFile());

    forwarder.forward(accountFor(server, {core::SmtpSecurity::Tls, false, secretPassword, {}}), "  ",
                      "Skype chat with Bob", storedMail(), "Skype chat");

    EXPECT_THAT(events.calls(), ElementsAre(std::string("failed:") + failure));
    EXPECT_EQ(server.receivedCount(), 0);
}

using testing_support::HostilePeer;
using testing_support::waitFor;

forwarding_account accountAt(const HostilePeer& peer) {
    forwarding_account account;
    account.login = {user, secretPassword, false, {}, {}};
    account.mailServer.smtpHost = "127.0.0.1";
    account.mailServer.smtpPort = peer.port();
    account.mailServer.smtpSecurity = core::SmtpSecurity::None;
    account.ownerAddress = owner;
    return account;
}

// Runs one forward on a thread of its own, so that a test can wait for its end with a deadline.
class ForwardInBackground {
public:
    ForwardInBackground(SmtpForwarder& forwarder, const forwarding_account& account)
        : thread_([&forwarder, account, this] {
              forwarder.forward(account, "first@example.com", "Skype chat with Bob", storedMail(),
                                "Skype chat");
              done_.store(true);
          }) {}
    ~ForwardInBackground() { thread_.join(); }
    ForwardInBackground(const ForwardInBackground&) = delete;
    ForwardInBackground& operator=(const ForwardInBackground&) = delete;

    [[nodiscard]] bool done() const { return done_.load(); }

private:
    std::atomic<bool> done_ = false;
    std::thread thread_;
};

TEST(SmtpLimitsTest, EachWaitOnTheServerIsBoundedByHalfAMinute) {
    EXPECT_EQ(smtp_limits{}.connect, std::chrono::seconds(30));
    EXPECT_EQ(smtp_limits{}.reply, std::chrono::seconds(30));
}

// A server that stops answering fails the forward when its reply limit passes; the message was not
// delivered, so the observer hears the failure as for any other.
TEST_F(SmtpForwarderTest, AServerThatStopsAnsweringFailsTheForwardAtTheReplyLimit) {
    struct row {
        const char* name;
        HostilePeer::behaviour peer;
    };
    for (const row& row : {row{"never greets", HostilePeer::behaviour::silent},
                           row{"no verdict on the message", HostilePeer::behaviour::smtpStallAfterData}}) {
        SCOPED_TRACE(row.name);
        HostilePeer peer(row.peer);
        SmtpForwarder forwarder(events, tray, {}, nullptr,
                                {std::chrono::seconds(1), std::chrono::seconds(1)});
        const size_t before = events.calls().size();
        {
            const ForwardInBackground forward(forwarder, accountAt(peer));
            // Far below libcurl's own two minutes.
            EXPECT_TRUE(waitFor([&] { return forward.done(); }, std::chrono::seconds(20)));
        }
        ASSERT_EQ(events.calls().size(), before + 1);
        EXPECT_EQ(events.calls().back(), std::string("failed:") + failure);
        EXPECT_TRUE(waitFor([&] { return peer.allClosed(); }));
    }
    EXPECT_THAT(log.lines(), Contains(testing::StartsWith("E ImapServer::doForward() SendEmail failed: ")));
}

// The program's end aborts the forward that waits on the server, and every later one fails at once.
TEST_F(SmtpForwarderTest, AnAbortEndsTheForwardInProgressAndFailsLaterOnesAtOnce) {
    HostilePeer peer(HostilePeer::behaviour::smtpStallAfterData);
    SmtpForwarder forwarder(events, tray, {});
    {
        const ForwardInBackground forward(forwarder, accountAt(peer));
        ASSERT_TRUE(waitFor([&] { return peer.received().find("\r\n.\r\n") != std::string::npos; }));

        forwarder.abort();

        // Far below the reply limit of 30 s.
        EXPECT_TRUE(waitFor([&] { return forward.done(); }));
    }
    forwarder.forward(accountAt(peer), "first@example.com", "Skype chat with Bob", storedMail(),
                      "Skype chat");

    EXPECT_THAT(events.calls(),
                ElementsAre(std::string("failed:") + failure, std::string("failed:") + failure));
    EXPECT_EQ(peer.connections(), 1);
    EXPECT_TRUE(waitFor([&] { return peer.allClosed(); }));
}

TEST(SmtpCallbackTest, ReportsThePercentageOnTheTrayOnlyWhileAskedTo) {
    core::TrayIndicator tray;
    tray.setSkypeConnected(true);
    tray.setMailConnected(true);
    tray.beginSaving();
    SmtpCallback callback(tray, "Skype call recording");

    callback.onPercentDone(10);
    EXPECT_THAT(tray.tooltip(), Not(HasSubstr("Forwarding")));
    callback.setReport(true);
    callback.onPercentDone(42);
    EXPECT_THAT(tray.tooltip(), HasSubstr("Forwarding Skype call recording : 42%"));
}

} // namespace
} // namespace mailbox
