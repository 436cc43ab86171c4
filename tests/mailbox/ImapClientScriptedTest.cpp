#include "mailbox/ImapClient.h"

#include "tests/mailbox/ReportReading.h"
#include "tests/support/ScriptedImapServer.h"
#include "tests/support/loopback_address.h"
#include "tests/support/wait_for.h"

#include <gmock/gmock.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace mailbox {
namespace {

using mailbox_testing::reportedErrors;
using mailbox_testing::reportedResponse;
using std::chrono::milliseconds;
using std::chrono::steady_clock;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing_support::ScriptedImapServer;

constexpr const char* greeting = "S: * OK [CAPABILITY IMAP4rev1 UIDPLUS AUTH=XOAUTH2] ready";
// Starts the session logged in, for scripts about what comes after the login.
constexpr const char* preauthGreeting = "S: * PREAUTH [CAPABILITY IMAP4rev1 UIDPLUS] ready";
// "user=someone@gmail.com\1auth=Bearer token-123\1\1"
constexpr const char* xoauth2 = "dXNlcj1zb21lb25lQGdtYWlsLmNvbQFhdXRoPUJlYXJlciB0b2tlbi0xMjMBAQ==";
constexpr const char* failedLogin = "Received failed login response from IMAP server";

imap_endpoint endpointOf(const ScriptedImapServer& server) {
    return {server.host(), server.port(), false, {}};
}

// 32 MiB in base64-like lines, more than the socket buffers of both ends hold.
std::string largeMessage() {
    std::string text = "Subject: recording\r\n\r\n";
    const std::string line = std::string(76, 'A') + "\r\n";
    while (text.size() < 32 * 1024 * 1024)
        text += line;
    return text;
}

struct xoauth2_case {
    const char* name;
    ScriptedImapServer::script script;
    bool accepted;
    const char* response; // part of what the server answered
};

void PrintTo(const xoauth2_case& row, std::ostream* out) {
    *out << row.name;
}

class ImapClientXoauth2Test : public testing::TestWithParam<xoauth2_case> {};

TEST_P(ImapClientXoauth2Test, SendsTheInitialResponseAsOneRawLine) {
    const xoauth2_case& row = GetParam();
    ScriptedImapServer server(row.script);
    ImapClient client;
    ASSERT_TRUE(client.connect(endpointOf(server))) << client.lastError();

    EXPECT_EQ(client.authenticateXoauth2(xoauth2), row.accepted) << client.lastError();

    EXPECT_THAT(client.lastResponse(), HasSubstr(row.response));
    if (row.accepted) {
        EXPECT_TRUE(client.create("Skype chats"))
            << "the session counts as logged in: " << client.lastError();
    } else {
        EXPECT_THAT(reportedErrors(client.lastError()), ElementsAre(failedLogin));
        EXPECT_THAT(reportedResponse(client.lastError()), HasSubstr(row.response));
        EXPECT_THAT(client.lastError(), Not(HasSubstr(xoauth2)));
        EXPECT_TRUE(client.isConnected());
    }
    EXPECT_TRUE(server.waitUntilPlayed()) << server.mismatch();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ImapClientXoauth2Test,
    testing::Values(
        xoauth2_case{"Accepted",
                     {greeting, std::string("C: {tag} AUTHENTICATE XOAUTH2 ") + xoauth2,
                      "S: {tag} OK [CAPABILITY IMAP4rev1 UIDPLUS] someone@gmail.com authenticated (Success)",
                      "C: {tag} CREATE \"Skype chats\"", "S: {tag} OK Success"},
                     true,
                     "authenticated (Success)"},
        // Gmail answers a bad token with a continuation carrying its reason and waits for an empty line.
        xoauth2_case{"Refused",
                     {greeting, std::string("C: {tag} AUTHENTICATE XOAUTH2 ") + xoauth2,
                      "S: + "
                      "eyJzdGF0dXMiOiI0MDAiLCJzY2hlbWVzIjoiQmVhcmVyIiwic2NvcGUiOiJodHRwczovL21haWwuZ29vZ2xlLm"
                      "NvbS8ifQ==",
                      "C: ", "S: {tag} NO [AUTHENTICATIONFAILED] Invalid credentials (Failure)"},
                     false,
                     "NO [AUTHENTICATIONFAILED] Invalid credentials (Failure)"}),
    [](const testing::TestParamInfo<xoauth2_case>& info) { return info.param.name; });

struct raw_case {
    const char* name;
    ScriptedImapServer::script script;
    bool succeeds;
    std::vector<std::string> responseLines;
};

void PrintTo(const raw_case& row, std::ostream* out) {
    *out << row.name;
}

class ImapClientRawCommandTest : public testing::TestWithParam<raw_case> {};

TEST_P(ImapClientRawCommandTest, GivesTheFullResponse) {
    const raw_case& row = GetParam();
    ScriptedImapServer server(row.script);
    ImapClient client;
    ASSERT_TRUE(client.connect(endpointOf(server))) << client.lastError();

    const auto response = client.rawCommand("XLIST \"\" *");

    EXPECT_EQ(response.has_value(), row.succeeds) << client.lastError();
    for (const std::string& line : row.responseLines) {
        EXPECT_THAT(client.lastResponse(), HasSubstr(line + "\r\n"));
        if (response) {
            EXPECT_THAT(*response, HasSubstr(line + "\r\n"));
        } else {
            EXPECT_THAT(reportedResponse(client.lastError()), HasSubstr(line + "\r\n"));
        }
    }
    if (!response) {
        EXPECT_THAT(reportedErrors(client.lastError()), testing::Contains("XLIST failed"));
    }
    EXPECT_TRUE(client.isConnected());
    EXPECT_TRUE(server.waitUntilPlayed()) << server.mismatch();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ImapClientRawCommandTest,
    testing::Values(
        raw_case{"Ok",
                 {greeting, "C: {tag} XLIST \"\" *", "S: * XLIST (\\HasNoChildren) \"/\" \"INBOX\"",
                  "S: * XLIST (\\HasNoChildren \\Trash) \"/\" \"[Gmail]/Bin\"",
                  "S: {tag} OK XLIST completed"},
                 true,
                 {"* XLIST (\\HasNoChildren) \"/\" \"INBOX\"",
                  "* XLIST (\\HasNoChildren \\Trash) \"/\" \"[Gmail]/Bin\"", "OK XLIST completed"}},
        raw_case{"No",
                 {greeting, "C: {tag} XLIST \"\" *", "S: {tag} NO XLIST is not supported"},
                 false,
                 {"NO XLIST is not supported"}},
        raw_case{"Bad",
                 {greeting, "C: {tag} XLIST \"\" *", "S: {tag} BAD Unknown command"},
                 false,
                 {"BAD Unknown command"}}),
    [](const testing::TestParamInfo<raw_case>& info) { return info.param.name; });

struct broken_case {
    const char* name;
    ScriptedImapServer::script script;
    const char* reason; // the second error of the report
};

void PrintTo(const broken_case& row, std::ostream* out) {
    *out << row.name;
}

class ImapClientBrokenSessionTest : public testing::TestWithParam<broken_case> {};

TEST_P(ImapClientBrokenSessionTest, FailsAndDropsTheSession) {
    const broken_case& row = GetParam();
    ScriptedImapServer server(row.script);
    ImapClient client;
    ASSERT_TRUE(client.connect(endpointOf(server))) << client.lastError();

    EXPECT_FALSE(client.append("INBOX", largeMessage(), {}, runtime::time(1700000000, 0)));

    EXPECT_FALSE(client.isConnected());
    const auto errors = reportedErrors(client.lastError());
    ASSERT_EQ(errors.size(), 2u) << client.lastError();
    EXPECT_EQ(errors[0], "APPEND failed");
    EXPECT_THAT(errors[1], HasSubstr(row.reason));
    EXPECT_FALSE(client.noop());
    EXPECT_THAT(reportedErrors(client.lastError()), Contains("Not connected to the IMAP server"));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ImapClientBrokenSessionTest,
    testing::Values(
        broken_case{
            "HangUpBeforeTheLiteral", {preauthGreeting, "C: {tag} APPEND INBOX \"{*}\" {*}", "X"}, ""},
        broken_case{
            "HangUpDuringTheLiteral",
            {preauthGreeting, "C: {tag} APPEND INBOX \"{*}\" {*}", "S: + Ready for literal data", "X"},
            ""},
        broken_case{"MalformedAnswer",
                    {preauthGreeting, "C: {tag} APPEND INBOX \"{*}\" {*}", "S: + Ready for literal data",
                     "C: {literal}", "S: {tag} GARBAGE [APPENDUID 1 2"},
                    "The server's response could not be understood"},
        broken_case{"Bye",
                    {preauthGreeting, "C: {tag} APPEND INBOX \"{*}\" {*}", "S: + Ready for literal data",
                     "C: {literal}", "S: * BYE Server shutting down", "X"},
                    ""}),
    [](const testing::TestParamInfo<broken_case>& info) { return info.param.name; });

TEST(ImapClientScripted, AHangUpInsideAnAnnouncedLiteralFailsTheCommand) {
    ScriptedImapServer server({preauthGreeting, "C: {tag} SELECT {*}", "S: * 1 EXISTS",
                               "S: {tag} OK [READ-WRITE] SELECT completed", "C: {tag} FETCH {*}",
                               "S: * 1 FETCH (BODY[HEADER] {50}", "S: Subject: cut", "X"});
    ImapClient client;
    ASSERT_TRUE(client.connect(endpointOf(server))) << client.lastError();
    ASSERT_TRUE(client.select("INBOX")) << client.lastError();

    auto fetched = std::async(std::launch::async, [&] { return client.fetchHeaders(1, 1); });
    const bool ended = fetched.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!ended)
        client.cancel();

    EXPECT_TRUE(ended) << "still reading after the server hung up";
    EXPECT_FALSE(fetched.get());
    EXPECT_FALSE(client.isConnected());
    EXPECT_THAT(reportedErrors(client.lastError()), ElementsAre("FETCH failed", HasSubstr("closed")));
}

TEST(ImapClientScripted, ARefusedFetchFailsAndTheSessionGoesOn) {
    ScriptedImapServer server({preauthGreeting, "C: {tag} SELECT {*}", "S: * 2 EXISTS",
                               "S: {tag} OK [READ-WRITE] SELECT completed", "C: {tag} FETCH {*}",
                               "S: {tag} NO not today", "C: {tag} UID FETCH {*}", "S: {tag} NO not today",
                               "C: {tag} NOOP", "S: {tag} OK NOOP completed"});
    ImapClient client;
    ASSERT_TRUE(client.connect(endpointOf(server))) << client.lastError();
    ASSERT_TRUE(client.select("INBOX")) << client.lastError();

    EXPECT_FALSE(client.fetchHeaders(1, 2));
    EXPECT_THAT(reportedErrors(client.lastError()), Contains("FETCH failed"));
    EXPECT_FALSE(client.holdsUid(7));
    EXPECT_THAT(reportedErrors(client.lastError()), Contains("UID FETCH failed"));
    EXPECT_TRUE(client.noop()) << client.lastError();
    EXPECT_TRUE(server.waitUntilPlayed()) << server.mismatch();
}

TEST(ImapClientScripted, AppendReportsTheUidOnlyWhenTheServerGivesOne) {
    ScriptedImapServer server(
        {preauthGreeting, "C: {tag} APPEND INBOX (\\Seen \\Flagged) \"{*}\" {*}", "S: + Ready",
         "C: {literal}", "S: {tag} OK [APPENDUID 38505 3955] APPEND completed",
         "C: {tag} APPEND INBOX \"{*}\" {*}", "S: + Ready", "C: {literal}", "S: {tag} OK APPEND completed"});
    ImapClient client;
    ASSERT_TRUE(client.connect(endpointOf(server))) << client.lastError();
    constexpr message_flag flags[] = {message_flag::seen, message_flag::flagged};

    EXPECT_EQ(client.append("INBOX", "Subject: a\r\n\r\nx\r\n", flags, runtime::time(1700000000, 0)), 3955u);
    EXPECT_EQ(client.append("INBOX", "Subject: b\r\n\r\ny\r\n", {}, runtime::time(1700000000, 0)), 0u);
    EXPECT_TRUE(server.waitUntilPlayed()) << server.mismatch();
    const auto received = server.received();
    ASSERT_EQ(received.size(), 4u);
    EXPECT_THAT(received[0], testing::EndsWith(" {17}"));
    EXPECT_EQ(received[1], "{literal 17 bytes}");
}

TEST(ImapClientScripted, TextsWithLineBreaksAreNeverSent) {
    ScriptedImapServer server({preauthGreeting, "C: {tag} NOOP", "S: {tag} OK NOOP completed"});
    ImapClient client;
    ASSERT_TRUE(client.connect(endpointOf(server))) << client.lastError();

    EXPECT_FALSE(client.create("evil\r\nX DELETE INBOX"));
    EXPECT_FALSE(client.searchHeader("Message-Id", std::string("<a@b>\0X LOGOUT", 15)));
    EXPECT_FALSE(client.rawCommand("NOOP\nX LOGOUT"));
    EXPECT_FALSE(client.login("user\r\nX", "password"));

    EXPECT_THAT(reportedErrors(client.lastError()),
                ElementsAre("LOGIN failed", "The text contains a line break or a NUL byte"));
    EXPECT_TRUE(client.noop()) << client.lastError();
    EXPECT_TRUE(server.waitUntilPlayed()) << server.mismatch();
    EXPECT_THAT(server.received(), ElementsAre(testing::EndsWith(" NOOP")));
}

TEST(ImapClientConnect, GivesUpOnASilentServerWithinTheTimeout) {
    ScriptedImapServer silent(ScriptedImapServer::script{});
    ImapClient client;
    client.setConnectTimeout(milliseconds(300));
    const auto started = steady_clock::now();

    EXPECT_FALSE(client.connect(endpointOf(silent)));

    const auto took = steady_clock::now() - started;
    EXPECT_GE(took, milliseconds(300));
    EXPECT_LT(took, milliseconds(3000));
    EXPECT_FALSE(client.isConnected());
    EXPECT_THAT(
        reportedErrors(client.lastError()),
        ElementsAre("Cannot connect to the IMAP server 127.0.0.1 port " + std::to_string(silent.port()),
                    "Timed out waiting for the server"));
}

TEST(ImapClientConnect, AClosedPortIsReportedAsNotReadyForWriting) {
    // A port that the operating system hands out and nobody listens on.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = testing_support::loopbackAddress(0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ImapClient client;

    EXPECT_FALSE(client.connect({"127.0.0.1", ntohs(address.sin_port), false, {}}));

    ::close(probe);
    EXPECT_THAT(reportedErrors(client.lastError()), Contains(HasSubstr("socket is not ready for writing")));
}

struct clear_case {
    const char* name;
    ScriptedImapServer::script script;
};

void PrintTo(const clear_case& row, std::ostream* out) {
    *out << row.name;
}

class ImapClientInTheClearTest : public testing::TestWithParam<clear_case> {};

TEST_P(ImapClientInTheClearTest, OnlyWhenTheServerOffersNoStartTls) {
    ScriptedImapServer server(GetParam().script);
    ImapClient client;

    ASSERT_TRUE(client.connect(endpointOf(server))) << client.lastError();

    EXPECT_FALSE(client.isEncrypted());
    EXPECT_TRUE(client.login("someone", "secret")) << client.lastError();
    EXPECT_TRUE(server.waitUntilPlayed()) << server.mismatch();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ImapClientInTheClearTest,
    testing::Values(
        clear_case{"CapabilitiesInTheGreeting", {greeting, "C: {tag} LOGIN {*}", "S: {tag} OK logged in"}},
        clear_case{"CapabilitiesAskedFor",
                   {"S: * OK ready", "C: {tag} CAPABILITY", "S: * CAPABILITY IMAP4rev1 AUTH=PLAIN",
                    "S: {tag} OK done", "C: {tag} LOGIN {*}", "S: {tag} OK logged in"}},
        clear_case{"NoCapabilitiesListed",
                   {"S: * OK ready", "C: {tag} CAPABILITY", "S: {tag} OK done", "C: {tag} LOGIN {*}",
                    "S: {tag} OK logged in"}},
        clear_case{"EmptyCapabilityAnswer",
                   {"S: * OK ready", "C: {tag} CAPABILITY", "S: * CAPABILITY", "S: {tag} OK done",
                    "C: {tag} LOGIN {*}", "S: {tag} OK logged in"}},
        clear_case{"EmptyCapabilityListInTheGreeting",
                   {"S: * OK [CAPABILITY ] ready", "C: {tag} LOGIN {*}", "S: {tag} OK logged in"}}),
    [](const testing::TestParamInfo<clear_case>& info) { return info.param.name; });

struct refused_tls_case {
    const char* name;
    ScriptedImapServer::script script;
    const char* reason;
};

void PrintTo(const refused_tls_case& row, std::ostream* out) {
    *out << row.name;
}

class ImapClientStartTlsTest : public testing::TestWithParam<refused_tls_case> {};

TEST_P(ImapClientStartTlsTest, AnythingButASwitchToTlsEndsTheSessionBeforeTheLogin) {
    ScriptedImapServer server(GetParam().script);
    ImapClient client;

    const bool connected = client.connect(endpointOf(server));
    if (connected)
        (void)client.login("someone", "secret");

    EXPECT_FALSE(connected);
    EXPECT_FALSE(client.isConnected());
    EXPECT_THAT(reportedErrors(client.lastError()), Contains(HasSubstr(GetParam().reason)));
    EXPECT_TRUE(server.waitUntilPlayed()) << server.mismatch();
    EXPECT_THAT(server.received(), Not(Contains(HasSubstr("LOGIN"))));
}

constexpr const char* offeringGreeting = "S: * OK [CAPABILITY IMAP4rev1 STARTTLS AUTH=PLAIN] ready";

INSTANTIATE_TEST_SUITE_P(
    Rows, ImapClientStartTlsTest,
    testing::Values(
        refused_tls_case{
            "Refused", {offeringGreeting, "C: {tag} STARTTLS", "S: {tag} NO not today"}, "STARTTLS failed"},
        // What follows the answer in the clear may come from anyone on the way.
        refused_tls_case{"MoreInTheClearAfterTheAnswer",
                         {offeringGreeting, "C: {tag} STARTTLS",
                          "S: {tag} OK Begin TLS\r\n* OK [CAPABILITY IMAP4rev1 AUTH=PLAIN] injected"},
                         "STARTTLS failed"},
        refused_tls_case{"HangUpInsteadOfTls",
                         {offeringGreeting, "C: {tag} STARTTLS", "S: {tag} OK Begin TLS", "X"},
                         "TLS handshake"}),
    [](const testing::TestParamInfo<refused_tls_case>& info) { return info.param.name; });

// A server that takes the APPEND and then reads nothing, so the upload stalls once the socket buffers are
// full.
ScriptedImapServer::script stalledAppend() {
    return {preauthGreeting, "C: {tag} APPEND INBOX \"{*}\" {*}", "S: + Ready for literal data"};
}

TEST(ImapClientProgress, HeartbeatsDuringALongUploadAndAbortsWhenTold) {
    ScriptedImapServer server(stalledAppend());
    ImapClient client;
    std::vector<std::pair<steady_clock::time_point, int>> beats;
    client.setProgressCallback([&](int percentDone) {
        beats.emplace_back(steady_clock::now(), percentDone);
        return beats.size() < 4 ? progress_verdict::proceed : progress_verdict::abort;
    });
    ASSERT_TRUE(client.connect(endpointOf(server))) << client.lastError();

    EXPECT_FALSE(client.append("INBOX", largeMessage(), {}, runtime::time(1700000000, 0)));

    ASSERT_EQ(beats.size(), 4u);
    for (size_t i = 1; i < beats.size(); ++i)
        EXPECT_GE(beats[i].first - beats[i - 1].first, milliseconds(150)) << "beat " << i;
    EXPECT_GT(beats.back().second, 0);
    EXPECT_LT(beats.back().second, 100);
    EXPECT_FALSE(client.isConnected());
    EXPECT_THAT(reportedErrors(client.lastError()),
                ElementsAre("APPEND failed", "The operation was aborted by its progress callback"));
}

TEST(ImapClientProgress, CancelFromAnotherThreadEndsAStalledUploadAtOnce) {
    ScriptedImapServer server(stalledAppend());
    ImapClient client;
    std::atomic<int> beats = 0;
    client.setProgressCallback([&](int) {
        ++beats;
        return progress_verdict::proceed;
    });
    ASSERT_TRUE(client.connect(endpointOf(server))) << client.lastError();
    std::atomic<steady_clock::time_point> cancelledAt{};
    std::jthread canceller([&] {
        if (testing_support::waitFor([&] { return beats.load() >= 2; })) {
            cancelledAt = steady_clock::now();
            client.cancel();
        }
    });

    EXPECT_FALSE(client.append("INBOX", largeMessage(), {}, runtime::time(1700000000, 0)));

    const auto returnedAt = steady_clock::now();
    canceller.join();
    EXPECT_LT(returnedAt - cancelledAt.load(), ImapClient::heartbeatInterval * 10);
    EXPECT_FALSE(client.isConnected());
    EXPECT_THAT(reportedErrors(client.lastError()),
                ElementsAre("APPEND failed", "The operation was cancelled"));
}

} // namespace
} // namespace mailbox
