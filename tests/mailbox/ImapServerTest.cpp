#include "mailbox/ImapServer.h"

#include "mailbox/ImapClient.h"
#include "runtime/file_tracer.h"
#include "runtime/log.h"
#include "tests/mailbox/ImapServerRig.h"
#include "tests/mailbox/PolicyScripts.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

namespace mailbox {
namespace {

using namespace mailbox_testing;
using Rig = mailbox_testing::WorkerRig;
using testing::Contains;
using testing_support::ScriptedImapServer;

constexpr int32_t reconnectMs = 10000;
// "user=someone@gmail.com\1auth=Bearer token-123\1\1"
constexpr const char* xoauth2 = "dXNlcj1zb21lb25lQGdtYWlsLmNvbQFhdXRoPUJlYXJlciB0b2tlbi0xMjMBAQ==";

core::LoginData passwordLogin(const std::string& user, const std::string& secret = password) {
    return {user, secret, false, {}, {}};
}

core::MailServerData scriptedGmail(const ScriptedImapServer& server) {
    core::MailServerData data;
    data.provider = core::MailProvider::Gmail;
    data.imapHost = server.host();
    data.imapPort = server.port();
    data.domain = "gmail.com";
    return data;
}

using ImapServerTest = mailbox_testing::DovecotTest;

TEST_F(ImapServerTest, LogsInCreatesTheFoldersAndListsTheLabelsWithoutSystemFolders) {
    ImapClient setup;
    ASSERT_TRUE(setup.connect({dovecot_->host(), dovecot_->imapPort(), false, dovecot_->caFile()}))
        << setup.lastError();
    ASSERT_TRUE(setup.login(user_, password)) << setup.lastError();
    ASSERT_TRUE(setup.create("[Archive]")) << setup.lastError();
    ASSERT_TRUE(setup.create("Work [2024]")) << setup.lastError();
    setup.logout();
    Rig rig(custom(false), trustingTheTestCa());

    rig.server->login(passwordLogin(user_), false);

    ASSERT_TRUE(rig.reaches(StatusCode::LoggedIn)) << rig.server->getStatus().text;
    EXPECT_EQ(rig.server->getStatus().text, "Idle");
    EXPECT_THAT(rig.handler.calls(), ElementsAre("ack"));
    EXPECT_TRUE(std::filesystem::is_directory(dovecot_->maildir(user_) / ".Skype chats"));
    EXPECT_TRUE(std::filesystem::is_directory(dovecot_->maildir(user_) / ".Skype calls"));
    const auto labels = rig.server->getLabels();
    EXPECT_THAT(labels, testing::IsSupersetOf({"INBOX", "Skype chats", "Skype calls", "Work [2024]"}));
    EXPECT_THAT(labels, Not(Contains("[Archive]")));
    EXPECT_EQ(rig.tray.state(), 5) << "mail connected";
    EXPECT_THAT(rig.timers->periods(), ElementsAre(ImapServer::flushPeriodMs));
}

TEST_F(ImapServerTest, LabelsGiveFolderNamesInUtf8) {
    createWithImaplib({"&AMk-t&AOk-", "Tom &- Jerry", "&ZeVnLIqe-"});
    Rig rig(custom(false), trustingTheTestCa());

    rig.server->login(passwordLogin(user_), false);

    ASSERT_TRUE(rig.reaches(StatusCode::LoggedIn)) << rig.server->getStatus().text;
    EXPECT_THAT(rig.server->getLabels(), testing::IsSupersetOf({"\xc3\x89t\xc3\xa9", "Tom & Jerry",
                                                                "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"}));
}

TEST_F(ImapServerTest, AnUnforcedLoginRepeatsTheAnswerAndALogoutEndsTheSession) {
    Rig rig(custom(false), trustingTheTestCa());
    rig.server->login(passwordLogin(user_), false);
    ASSERT_TRUE(rig.reaches(StatusCode::LoggedIn)) << rig.server->getStatus().text;

    rig.server->login(passwordLogin(user_), false);
    ASSERT_TRUE(rig.handlerCalls(2));
    rig.server->logout();
    ASSERT_TRUE(rig.reaches(StatusCode::LoggedOut));

    EXPECT_THAT(rig.handler.calls(), ElementsAre("ack", "ack"));
    EXPECT_EQ(rig.server->getStatus().text, "Logged out");
    EXPECT_EQ(rig.tray.state(), 1) << "no mail-server connection";
    rig.server->login(passwordLogin(user_), false);
    EXPECT_TRUE(rig.reaches(StatusCode::LoggedIn)) << "a fresh client after the logout";
}

TEST_F(ImapServerTest, AWrongPasswordIsALoginErrorWithTheTranslatedTextAndNoRetry) {
    Rig rig(custom(false), trustingTheTestCa());

    rig.server->login(passwordLogin(user_, "wrong"), false);

    ASSERT_TRUE(rig.reaches(StatusCode::LoginError));
    EXPECT_EQ(rig.server->getStatus().text, invalidCredentials);
    ASSERT_TRUE(rig.handlerCalls(1));
    EXPECT_THAT(rig.handler.calls(), ElementsAre(std::string("nac:") + invalidCredentials));
    rig.server->login(passwordLogin(user_, "wrong"), false);
    ASSERT_TRUE(rig.handlerCalls(2));
    EXPECT_EQ(rig.handler.calls().back(), "nac:") << "an unforced login repeats the refusal without a text";
    EXPECT_EQ(rig.timers->activeCount(), 1U) << "only the flush timer";
}

struct tls_case {
    const char* name;
    bool fromTheFirstByte; // otherwise through the plain port's STARTTLS
    bool trusted;
    bool strict;
    StatusCode status;
    bool reconnects;
};

void PrintTo(const tls_case& row, std::ostream* out) {
    *out << row.name;
}

class ImapServerTlsTest : public ImapServerTest, public testing::WithParamInterface<tls_case> {};

TEST_P(ImapServerTlsTest, TrustsTheServerOnlyThroughTheCaFile) {
    const tls_case& row = GetParam();
    imap_server_options options;
    if (row.trusted)
        options.caFile = dovecot_->caFile();
    Rig rig(custom(row.fromTheFirstByte), options);
    rig.server->setStrictLogin(row.strict);

    rig.server->login(passwordLogin(user_), false);

    ASSERT_TRUE(rig.reaches(row.status)) << rig.server->getStatus().text;
    EXPECT_EQ(rig.timers->active(reconnectMs).has_value(), row.reconnects);
    if (row.status != StatusCode::LoggedIn) {
        EXPECT_THAT(rig.server->getStatus().text, HasSubstr("certificate"));
    }
    EXPECT_THAT(rig.tray.tooltip(), Not(HasSubstr("Warning")));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ImapServerTlsTest,
    testing::Values(tls_case{"Trusted", true, true, false, StatusCode::LoggedIn, false},
                    tls_case{"Untrusted", true, false, false, StatusCode::CommunicationError, true},
                    tls_case{"UntrustedStrict", true, false, true, StatusCode::LoginError, false},
                    tls_case{"StartTlsTrusted", false, true, false, StatusCode::LoggedIn, false},
                    tls_case{"StartTlsUntrusted", false, false, false, StatusCode::CommunicationError, true},
                    tls_case{"StartTlsUntrustedStrict", false, false, true, StatusCode::LoginError, false}),
    [](const testing::TestParamInfo<tls_case>& info) { return info.param.name; });

TEST_F(ImapServerTest, ALostServerIsACommunicationErrorRetriedByTheReconnectTimer) {
    Rig rig(custom(false), trustingTheTestCa());
    rig.server->login(passwordLogin(user_), false);
    ASSERT_TRUE(rig.reaches(StatusCode::LoggedIn));
    dovecot_->stop();

    rig.server->saveChats({});

    ASSERT_TRUE(rig.reaches(StatusCode::CommunicationError));
    ASSERT_TRUE(rig.handlerCalls(2));
    EXPECT_THAT(rig.handler.calls().back(),
                testing::StartsWith("disconnect:Mail server 127.0.0.1: IMAP port "));
    EXPECT_EQ(rig.tray.state(), 1);
    const auto first = rig.timers->active(reconnectMs);
    ASSERT_TRUE(first.has_value());

    rig.timers->fire(*first);
    ASSERT_TRUE(waitFor([&] { return rig.timers->periods().size() == 3; })) << "a failed attempt";
    EXPECT_THAT(rig.timers->periods(), ElementsAre(ImapServer::flushPeriodMs, reconnectMs, reconnectMs))
        << "a failure once the pending attempt has fired starts again at 10 s";
    dovecot_->start();
    rig.timers->fire(*rig.timers->active(reconnectMs));

    ASSERT_TRUE(rig.reaches(StatusCode::LoggedIn)) << rig.server->getStatus().text;
    ASSERT_TRUE(rig.handlerCalls(4));
    EXPECT_EQ(rig.handler.calls().back(), "ack");
    EXPECT_EQ(rig.timers->activeCount(), 1U) << "the reconnect timer is gone";
}

TEST_F(ImapServerTest, ASaveAfterAServerRestartReconnectsWithoutTellingTheHandlersAgain) {
    Rig rig(custom(false), trustingTheTestCa());
    rig.server->login(passwordLogin(user_), false);
    ASSERT_TRUE(rig.reaches(StatusCode::LoggedIn));
    dovecot_->stop();
    dovecot_->start();

    rig.server->saveChats({});
    rig.server->login(passwordLogin(user_), false);

    ASSERT_TRUE(rig.handlerCalls(2));
    EXPECT_THAT(rig.handler.calls(), ElementsAre("ack", "ack")) << "the second is the unforced login's";
    EXPECT_EQ(rig.server->getStatus().code, StatusCode::LoggedIn);
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The log, written to a file of its own while the object lives.
class LogFile {
public:
    LogFile() {
        EXPECT_TRUE(tracer_.open(folder_ / "varnolt.log"));
        runtime::log_facade::instance().bind(tracer_);
    }
    ~LogFile() { runtime::log_facade::instance().bind(runtime::file_tracer::instance()); }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    [[nodiscard]] std::string text() const {
        std::ifstream file(folder_ / "varnolt.log");
        std::stringstream log;
        log << file.rdbuf();
        return log.str();
    }

private:
    testing_support::temp_dir folder_;
    runtime::file_tracer tracer_;
};

TEST(ImapServerInTheClearTest, AServerWithoutStartTlsGetsTheLoginInTheClearWithAWarning) {
    testing_support::DovecotServer plainOnly({.offerStartTls = false});
    plainOnly.addUser("someone", password);
    core::MailServerData data;
    data.provider = core::MailProvider::Custom;
    data.imapHost = plainOnly.host();
    data.imapPort = plainOnly.imapPort();
    data.domain = "varnolt.example";
    LogFile log;
    Rig rig(data);

    rig.server->login(passwordLogin("someone"), false);

    ASSERT_TRUE(rig.reaches(StatusCode::LoggedIn)) << rig.server->getStatus().text;
    EXPECT_THAT(rig.tray.tooltip(),
                testing::EndsWith("\nWarning: the mail server connection is not encrypted"));
    EXPECT_THAT(log.text(),
                HasSubstr("ImapServer::doLogin() 127.0.0.1 offers no TLS: logging in unencrypted"));
    rig.server->logout();
    ASSERT_TRUE(rig.reaches(StatusCode::LoggedOut));
    EXPECT_THAT(rig.tray.tooltip(), Not(HasSubstr("Warning"))) << "the warning goes with the connection";
}

TEST_F(ImapServerTest, TheFlushTimerFlushesWhileLoggedInAndAStaleReconnectTimerDoesNothing) {
    LogFile log;
    Rig rig(custom(false), trustingTheTestCa());
    const int32_t flushTimer = *rig.timers->active(ImapServer::flushPeriodMs);
    rig.server->login(passwordLogin(user_), false);
    ASSERT_TRUE(rig.reaches(StatusCode::LoggedIn));

    rig.timers->fire(flushTimer);
    ASSERT_TRUE(
        waitFor([&] { return log.text().find("ImapServer::doFlushQueuedChats()") != std::string::npos; }));
    rig.server->logout();
    ASSERT_TRUE(rig.reaches(StatusCode::LoggedOut));
    rig.timers->fire(flushTimer);
    const std::string timeout = "ImapServer::doTimeout() timer: " + std::to_string(flushTimer);
    ASSERT_TRUE(waitFor([&] { return occurrences(log.text(), timeout) == 2; }));

    EXPECT_EQ(occurrences(log.text(), "ImapServer::doFlushQueuedChats()"), 1) << "not while logged out";
    EXPECT_EQ(rig.server->getStatus().code, StatusCode::LoggedOut) << "a timer does not log in";
}

TEST(ImapServerAbortTest, ALogoutCutsAnOperationShortAtTheNextHeartbeat) {
    // The server never answers the LOGIN.
    ScriptedImapServer silent(ScriptedImapServer::script{mailbox_testing::greeting, "C: {tag} LOGIN {*}"});
    core::MailServerData data = scriptedGmail(silent);
    data.provider = core::MailProvider::Custom;
    Rig rig(data);
    rig.server->login(passwordLogin("someone"), false);
    ASSERT_TRUE(silent.waitUntilPlayed()) << silent.mismatch();

    rig.server->logout();

    EXPECT_TRUE(waitFor([&] { return rig.server->getStatus().code == StatusCode::LoggedOut; },
                        std::chrono::seconds(2)));
}

TEST_F(ImapServerTest, NoPasswordOrTokenReachesTheLog) {
    LogFile log;
    {
        Rig rig(custom(false), trustingTheTestCa());
        rig.server->login(passwordLogin(user_), false);
        ASSERT_TRUE(rig.reaches(StatusCode::LoggedIn));
        rig.server->login(passwordLogin(user_, "wrong-Secret-9"), true);
        ASSERT_TRUE(rig.reaches(StatusCode::LoginError));
    }
    {
        ScriptedImapServer gmail({mailbox_testing::greeting,
                                  std::string("C: {tag} AUTHENTICATE XOAUTH2 ") + xoauth2,
                                  "S: {tag} NO [AUTHENTICATIONFAILED] Invalid credentials (Failure)"});
        Rig rig(scriptedGmail(gmail));
        rig.server->login({"someone", {}, true, "token-123", "refresh-456"}, false);
        ASSERT_TRUE(rig.reaches(StatusCode::LoginError));
    }
    const std::string text = log.text();

    EXPECT_THAT(text, HasSubstr("login ack"));
    EXPECT_THAT(text, HasSubstr("login error"));
    for (const char* secret : {password, "wrong-Secret-9", "token-123", "refresh-456", xoauth2})
        EXPECT_THAT(text, Not(HasSubstr(secret))) << secret;
}

struct scripted_case {
    const char* name;
    core::LoginData login;
    ScriptedImapServer::script script;
    bool strict;
    StatusCode status;
    std::string text;
};

void PrintTo(const scripted_case& row, std::ostream* out) {
    *out << row.name;
}

class ImapServerGmailTest : public testing::TestWithParam<scripted_case> {};

TEST_P(ImapServerGmailTest, ReportsTheLoginAsThePolicySays) {
    const scripted_case& row = GetParam();
    ScriptedImapServer gmail(row.script);
    Rig rig(scriptedGmail(gmail));
    rig.server->setStrictLogin(row.strict);

    rig.server->login(row.login, false);

    ASSERT_TRUE(rig.reaches(row.status)) << rig.server->getStatus().text << gmail.mismatch();
    EXPECT_THAT(rig.server->getStatus().text, HasSubstr(row.text));
    EXPECT_EQ(rig.timers->active(reconnectMs).has_value(), row.status == StatusCode::CommunicationError);
    EXPECT_TRUE(gmail.waitUntilPlayed()) << gmail.mismatch();
    if (row.status == StatusCode::LoggedIn) {
        EXPECT_THAT(rig.server->getLabels(), ElementsAre("INBOX"));
    }
}

const core::LoginData oauth{"someone", {}, true, "token-123", {}};
const ScriptedImapServer::script tooMany = {
    mailbox_testing::greeting, "C: {tag} LOGIN {*}",
    "S: {tag} NO [ALERT] Too many simultaneous connections. (Failure)"};

INSTANTIATE_TEST_SUITE_P(
    Rows, ImapServerGmailTest,
    testing::Values(
        scripted_case{"Xoauth2Accepted",
                      oauth,
                      {mailbox_testing::greeting, std::string("C: {tag} AUTHENTICATE XOAUTH2 ") + xoauth2,
                       "S: {tag} OK someone@gmail.com authenticated (Success)", "C: {tag} XLIST \"\" *",
                       "S: {tag} OK XLIST completed", "C: {tag} CREATE \"Skype chats\"",
                       "S: {tag} OK Success", "C: {tag} CREATE \"Skype calls\"",
                       "S: {tag} NO [ALREADYEXISTS] Duplicate folder name", "C: {tag} LIST \"\" \"*\"",
                       "S: * LIST (\\HasNoChildren) \"/\" \"INBOX\"",
                       "S: * LIST (\\HasNoChildren \\All) \"/\" \"[Gmail]/All Mail\"", "S: {tag} OK Success"},
                      false,
                      StatusCode::LoggedIn,
                      "Idle"},
        // Gmail answers a bad token with a continuation carrying its reason and waits for an empty line.
        scripted_case{"Xoauth2Refused",
                      oauth,
                      {mailbox_testing::greeting, std::string("C: {tag} AUTHENTICATE XOAUTH2 ") + xoauth2,
                       "S: + eyJzdGF0dXMiOiI0MDAifQ==", "C: ",
                       "S: {tag} NO [AUTHENTICATIONFAILED] Invalid credentials (Failure)"},
                      false,
                      StatusCode::LoginError,
                      invalidCredentials},
        scripted_case{"TooManyConnectionsIsRetried", passwordLogin("someone@example.org"), tooMany, false,
                      StatusCode::CommunicationError, "Too many simultaneous connections"},
        scripted_case{"TooManyConnectionsWhileStrict", passwordLogin("someone@example.org"), tooMany, true,
                      StatusCode::LoginError, "Too many simultaneous connections"}),
    [](const testing::TestParamInfo<scripted_case>& info) { return info.param.name; });

// The host too: a typing error in it shows in the message.
TEST(ImapServerConnectTest, AClosedPortIsReportedWithTheHostAndItsNumber) {
    core::MailServerData closed;
    closed.provider = core::MailProvider::Custom;
    closed.imapHost = "127.0.0.1";
    {
        ScriptedImapServer gone({"X"});
        closed.imapPort = gone.port();
    }
    Rig rig(closed);

    rig.server->login(passwordLogin("someone"), false);

    ASSERT_TRUE(rig.reaches(StatusCode::CommunicationError));
    EXPECT_EQ(
        rig.server->getStatus().text,
        "Mail server 127.0.0.1: IMAP port " + std::to_string(closed.imapPort) +
            " is not accessible.\nIf the internet is connected, please check whether the port is disabled "
            "by local PC firewall or network administrator.");
}

TEST(ImapServerSettingsTest, ChatActivePeriodFollowsTheIndex) {
    Rig rig(core::MailServerData{});
    for (const auto& [index, seconds] :
         std::vector<std::pair<int32_t, int32_t>>{{0, 1800}, {5, 43200}, {6, 7200}, {23, 7200}}) {
        rig.server->setChatActivePeriod(index);
        EXPECT_EQ(rig.server->chatActivePeriod(), seconds) << index;
    }
}

struct ShortPeriodRow {
    const char* name;
    int32_t seconds;
    int32_t expectedPeriod;
    int32_t expectedTimerMs;
};

class ImapServerShortPeriodTest : public testing::TestWithParam<ShortPeriodRow> {};

// A short period also shortens the check, or a chat would wait for the quarter-hour check all the same.
TEST_P(ImapServerShortPeriodTest, ReplacesTheChoiceAndShortensTheCheck) {
    imap_server_options options;
    options.chatActivePeriodSeconds = GetParam().seconds;
    Rig rig(core::MailServerData{}, std::move(options));
    EXPECT_EQ(rig.server->chatActivePeriod(), GetParam().expectedPeriod);
    ASSERT_TRUE(waitFor([&] { return !rig.timers->periods().empty(); }));
    EXPECT_THAT(rig.timers->periods(), testing::ElementsAre(GetParam().expectedTimerMs));
}

INSTANTIATE_TEST_SUITE_P(Periods, ImapServerShortPeriodTest,
                         testing::Values(ShortPeriodRow{"Unset", 0, 7200, ImapServer::flushPeriodMs},
                                         ShortPeriodRow{"TwentySeconds", 20, 20, 20000},
                                         ShortPeriodRow{"LongerThanTheCheck", 3600, 3600,
                                                        ImapServer::flushPeriodMs}),
                         [](const testing::TestParamInfo<ShortPeriodRow>& info) { return info.param.name; });

} // namespace
} // namespace mailbox
