/*
 * Runs ImapClient against a real Dovecot server and checks the outcome twice: through what the
 * client returns and reports, and through the Maildir files and log that Dovecot writes.
 * ImapClientTest shares one server across its tests and gives each test a user of its own, so
 * mailboxes start empty and UIDs are predictable. Its helpers build on each other: plain() names
 * the endpoint, loggedIn() connects and logs in, selected() also creates and opens the folder.
 * ImapClientTlsTest starts a server per row instead, because the certificate differs from row to
 * row. A scripted server stands in where the STARTTLS exchange has to be controlled step by step.
 */
#include "mailbox/ImapClient.h"

#include "tests/mailbox/ReportReading.h"
#include "tests/support/DovecotServer.h"
#include "tests/support/ScriptedImapServer.h"
#include "tests/support/run_process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

#include <gmock/gmock.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <optional>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace mailbox {
namespace {

using mailbox_testing::reportedErrors;
using mailbox_testing::reportedResponse;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing_support::DovecotServer;
using testing_support::ScriptedImapServer;

// Contains a space, a double quote and a backslash, so a login succeeds only if the client quotes
// and escapes its arguments.
constexpr const char* password = "se cr\"et\\x";
// The space makes the name invalid as a bare IMAP atom, so it has to be quoted on the wire.
constexpr const char* folder = "Skype chats";
constexpr message_flag seenOnly[] = {message_flag::seen};

// Builds a minimal mail with CRLF line ends and an empty line between header and body. The body
// gets a final CRLF of its own, so a body that already ends in one is followed by an empty line.
std::string messageText(const std::string& messageId, const std::string& body = "Hello") {
    return "From: <echo123@skype.invalid>\r\nSubject: Chat\r\nMessage-Id: " + messageId + "\r\n\r\n" + body +
           "\r\n";
}

// Maildir keeps plain line feeds on disk.
std::string onDisk(const std::string& text) {
    // Skips a carriage return only when a line feed follows: "a\r\nb" becomes "a\nb", while a lone
    // one is kept. At the last character compare() sees just one character, which cannot equal the
    // pair.
    std::string stored;
    stored.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        if (text.compare(at, 2, "\r\n") != 0)
            stored += text[at];
    }
    return stored;
}

// Gives an empty string when the file cannot be opened, so a caller that polls a log may start
// before the log exists.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The stored messages of a Maildir folder, read from disk as an independent reader would.
std::vector<std::filesystem::path> storedMessages(const std::filesystem::path& maildir) {
    // Maildir keeps messages that no session has picked up yet in "new" and the others in "cur",
    // so both have to be read. The order within a directory is unspecified; tests that store
    // several messages must not rely on it.
    std::vector<std::filesystem::path> files;
    for (const char* part : {"cur", "new"}) {
        if (!std::filesystem::exists(maildir / part))
            continue;
        for (const auto& entry : std::filesystem::directory_iterator(maildir / part))
            files.push_back(entry.path());
    }
    return files;
}

// The Maildir flag letters of a stored message ("S" seen, "F" flagged, ...).
std::string maildirFlags(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    // The flags follow the ":2," marker, three characters long: "123.host:2,FS" gives "FS". A name
    // without the marker gives the same empty result as one without flags.
    const size_t info = name.find(":2,");
    return info == std::string::npos ? "" : name.substr(info + 3);
}

// Dovecot's own record of the user's login, which tells whether it came through TLS.
std::string loginRecord(const std::filesystem::path& log, const std::string& user) {
    std::istringstream lines(readFile(log));
    for (std::string line; std::getline(lines, line);) {
        // The closing bracket is part of the search text, so a user whose name merely starts with
        // this one does not match.
        if (line.find("Login: user=<" + user + ">") != std::string::npos)
            return line;
    }
    return {};
}

class ImapClientTest : public testing::Test {
protected:
    // Starting a server is done once for the suite; what a test changes on it, such as stopping
    // it, must be undone before the next test.
    static void SetUpTestSuite() { server_ = std::make_unique<DovecotServer>(); }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override { server_->addUser(user_, password); }

    // The plain port, which offers STARTTLS with a certificate from the test CA.
    [[nodiscard]] imap_endpoint plain() const {
        // The false means that the connection does not begin with TLS, so encryption depends on
        // the STARTTLS upgrade.
        return {server_->host(), server_->imapPort(), false, server_->caFile()};
    }

    // Returns void because the ASSERT macros need that. A failed one leaves this helper only, and
    // the calling test carries on with its next line.
    void loggedIn(ImapClient& client) const {
        ASSERT_TRUE(client.connect(plain())) << client.lastError();
        ASSERT_TRUE(client.login(user_, password)) << client.lastError();
    }

    // Call it once per test: creating a folder that exists already is refused, so a second call
    // would fail.
    void selected(ImapClient& client) const {
        loggedIn(client);
        ASSERT_TRUE(client.create(folder)) << client.lastError();
        ASSERT_TRUE(client.select(folder)) << client.lastError();
    }

    // Dovecot stores a folder as a directory with a leading dot, here ".Skype chats". This works
    // for plain ASCII names without an ampersand; others are encoded on disk.
    [[nodiscard]] std::filesystem::path folderDir() const {
        return server_->maildir(user_) / (std::string(".") + folder);
    }

    static inline std::unique_ptr<DovecotServer> server_;
    // Derived from the running test's name, so tests in the suite do not see each other's mail.
    // The fixture is constructed while its test is current, which makes current_test_info() valid
    // here.
    const std::string user_ =
        std::string("user-") + testing::UnitTest::GetInstance()->current_test_info()->name();
};

TEST_F(ImapClientTest, LoginWithTheRightPasswordWorks) {
    ImapClient client;
    loggedIn(client);
    EXPECT_TRUE(client.isConnected());
    EXPECT_TRUE(client.noop()) << client.lastError();
}

TEST_F(ImapClientTest, WrongPasswordReportsTheFailedLoginWithTheServersAnswer) {
    ImapClient client;
    ASSERT_TRUE(client.connect(plain())) << client.lastError();

    EXPECT_FALSE(client.login(user_, "wrong \"guess\""));

    // ElementsAre demands exactly this one error, so an additional message would fail the test
    // too.
    EXPECT_THAT(reportedErrors(client.lastError()),
                ElementsAre("Received failed login response from IMAP server"));
    EXPECT_THAT(reportedResponse(client.lastError()), HasSubstr("NO [AUTHENTICATIONFAILED]"));
    // The attempted password must not leak into the error text, which may end up in logs.
    EXPECT_THAT(client.lastError(), Not(HasSubstr("guess")));
    EXPECT_TRUE(client.isConnected()) << "a refused login leaves the session usable";
    EXPECT_TRUE(client.login(user_, password)) << client.lastError();
}

TEST_F(ImapClientTest, ThePlainPortSwitchesToTlsBeforeTheLogin) {
    ImapClient client;
    loggedIn(client);

    EXPECT_TRUE(client.isEncrypted());
    // Dovecot writes its log from another process, so the record may appear only after login() has
    // returned.
    ASSERT_TRUE(testing_support::waitFor([&] { return !loginRecord(server_->logFile(), user_).empty(); }))
        << readFile(server_->logFile());
    EXPECT_THAT(loginRecord(server_->logFile(), user_), HasSubstr(", TLS,"));
}

// The server offers STARTTLS in the clear, then hands the connection to Dovecot's TLS port, whose
// certificate comes from a CA that the client was not told to trust.
TEST_F(ImapClientTest, AStartTlsCertificateThatFailsVerificationEndsTheSessionBeforeTheLogin) {
    ScriptedImapServer offering({"S: * OK [CAPABILITY IMAP4rev1 STARTTLS AUTH=PLAIN] ready",
                                 "C: {tag} STARTTLS", "S: {tag} OK Begin TLS negotiation now",
                                 "R: " + std::to_string(server_->imapsPort())});
    ImapClient client;

    // The empty last field names no CA file, so the certificate's issuer stays unknown to the
    // client.
    const bool connected = client.connect({offering.host(), offering.port(), false, {}});
    // Reached only if verification wrongly passes; the login then gives the check for LOGIN below
    // something to catch.
    if (connected)
        (void)client.login(user_, password);

    EXPECT_FALSE(connected);
    EXPECT_FALSE(client.isConnected());
    EXPECT_THAT(reportedErrors(client.lastError()),
                Contains(HasSubstr("certificate verify failed (unable to get local issuer certificate)")));
    EXPECT_TRUE(offering.waitUntilPlayed()) << offering.mismatch();
    EXPECT_THAT(offering.received(), Not(Contains(HasSubstr("LOGIN")))) << "the password never went out";
}

// Where the throwaway CA is trusted from: the CA file setting, nowhere, or the system store, as a hashed
// folder or a bundle file that the environment names.
enum class trust { caFile, none, systemFolder, systemFile };

struct tls_case {
    // Doubles as the GoogleTest name suffix, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::vector<std::string> certificateNames;
    trust trusted;
    const char* refusal; // empty when the connection must work
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// tls_case. Without it, failures would show the row as raw bytes.
void PrintTo(const tls_case& row, std::ostream* out) {
    *out << row.name;
}

class ImapClientTlsTest : public testing::TestWithParam<tls_case> {};

TEST_P(ImapClientTlsTest, VerifiesTheCertificateAndTheServerName) {
    const tls_case& row = GetParam();
    const DovecotServer server({row.certificateNames});
    const testing_support::temp_dir systemStore;
    std::filesystem::copy_file(server.caFile(), systemStore / "throwaway-ca.pem");
    // OpenSSL looks up a CA in a folder by a file name made from the subject's hash. The rehash
    // command creates those names; without them the copied PEM file would not be found.
    ASSERT_EQ(testing_support::runProcess({"openssl", "rehash", systemStore.path().string()}).exitCode, 0);
    // Declared in the test's scope, and filled before the client exists, so that the variable is
    // in place during the whole connection attempt.
    std::optional<testing_support::scoped_environment> systemTrust;
    if (row.trusted == trust::systemFolder)
        systemTrust.emplace("SSL_CERT_DIR", systemStore.path().string());
    if (row.trusted == trust::systemFile)
        systemTrust.emplace("SSL_CERT_FILE", server.caFile().string());
    ImapClient client;

    // Only the caFile row passes the CA here. The others pass an empty path, so trust can come
    // from the system store alone.
    const bool connected = client.connect(
        {server.host(), server.imapsPort(), true, row.trusted == trust::caFile ? server.caFile() : ""});

    // Wrapped in a string because refusal is a bare pointer, and comparing pointers would not
    // compare text.
    if (std::string(row.refusal).empty()) {
        EXPECT_TRUE(connected) << client.lastError();
        EXPECT_THAT(client.lastResponse(), HasSubstr("* OK"));
    } else {
        EXPECT_FALSE(connected);
        EXPECT_FALSE(client.isConnected());
        EXPECT_THAT(reportedErrors(client.lastError()), Contains(HasSubstr(row.refusal)));
    }
}

// The row with another name trusts the CA, so the name check is the only thing left to refuse it.
// Its expected "IP address mismatch" holds as long as the server's host is a numeric address.
INSTANTIATE_TEST_SUITE_P(
    Rows, ImapClientTlsTest,
    testing::Values(
        tls_case{"TrustedThroughTheCaFile", {"localhost", "127.0.0.1"}, trust::caFile, ""},
        tls_case{"RefusedWithoutTheCaFile",
                 {"localhost", "127.0.0.1"},
                 trust::none,
                 "certificate verify failed (unable to get local issuer certificate)"},
        tls_case{"RefusedUnderAnotherName",
                 {"mail.example"},
                 trust::caFile,
                 "certificate verify failed (IP address mismatch)"},
        tls_case{"TrustedThroughTheSystemFolder", {"localhost", "127.0.0.1"}, trust::systemFolder, ""},
        tls_case{"TrustedThroughTheSystemBundleFile", {"localhost", "127.0.0.1"}, trust::systemFile, ""}),
    [](const testing::TestParamInfo<tls_case>& info) { return info.param.name; });

TEST_F(ImapClientTest, WorksThroughTlsLikeInTheClear) {
    ImapClient client;
    // The true asks for TLS from the first byte, so no STARTTLS step is involved on this port.
    ASSERT_TRUE(client.connect({server_->host(), server_->imapsPort(), true, server_->caFile()}))
        << client.lastError();
    ASSERT_TRUE(client.login(user_, password)) << client.lastError();
    ASSERT_TRUE(client.create(folder)) << client.lastError();
    ASSERT_TRUE(client.select(folder)) << client.lastError();
    EXPECT_THAT(
        client.append(folder, messageText("<tls@varnolt.example>"), seenOnly, runtime::time(1700000000, 0)),
        testing::Optional(testing::Gt(0u)))
        << client.lastError();
}

TEST_F(ImapClientTest, FoldersAreCreatedListedAndSelectedWithTheirNamesQuoted) {
    ImapClient client;
    loggedIn(client);
    const std::string odd = "Odd \"name\" \\ here";

    EXPECT_TRUE(client.create(folder)) << client.lastError();
    EXPECT_TRUE(client.create(odd)) << client.lastError();
    EXPECT_FALSE(client.create(folder)) << "the folder exists already";
    EXPECT_THAT(reportedErrors(client.lastError()), ElementsAre("CREATE failed"));
    EXPECT_TRUE(client.isConnected());

    const auto names = client.list("", "*");
    ASSERT_TRUE(names) << client.lastError();
    // INBOX is listed although the test never created it. The refused second create must not add a
    // fourth entry.
    EXPECT_THAT(*names, testing::UnorderedElementsAre("INBOX", folder, odd));
    EXPECT_TRUE(client.select(odd)) << client.lastError();
    EXPECT_FALSE(client.select("Missing"));
    EXPECT_THAT(reportedResponse(client.lastError()), HasSubstr("NO"));
}

TEST_F(ImapClientTest, FolderNamesAreUtf8HereAndModifiedUtf7OnTheWire) {
    ImapClient client;
    loggedIn(client);
    // Modified UTF-7 writes É (U+00C9, bytes 00 C9) as the six-bit groups 0, 12 and 36, which are
    // A, M and k, hence "&AMk-". A literal ampersand becomes "&-". In the C++ literal, the letter
    // t ends the hex escape before it because it is not a hex digit.
    const std::string summer = "\xc3\x89t\xc3\xa9 & more"; // "Été & more"
    // Dovecot keeps a folder under its name as IMAP writes it.
    const std::filesystem::path onDisk = server_->maildir(user_) / ".&AMk-t&AOk- &- more";

    ASSERT_TRUE(client.create(summer)) << client.lastError();
    EXPECT_TRUE(std::filesystem::is_directory(onDisk));
    const auto names = client.list("", "*");
    ASSERT_TRUE(names) << client.lastError();
    EXPECT_THAT(*names, Contains(summer));
    EXPECT_TRUE(client.select(summer)) << client.lastError();
    EXPECT_TRUE(
        client.append(summer, messageText("<summer@varnolt.example>"), {}, runtime::time(1700000000, 0)))
        << client.lastError();
    EXPECT_EQ(storedMessages(onDisk).size(), 1u);

    // The byte 0xff cannot occur in UTF-8, so this name has no encoding to send. The report must
    // give the failed command first and the cause second.
    EXPECT_FALSE(client.create("bad \xff name"));
    EXPECT_THAT(reportedErrors(client.lastError()),
                ElementsAre("CREATE failed", HasSubstr("not valid UTF-8")));
    EXPECT_TRUE(client.isConnected());
}

TEST_F(ImapClientTest, AppendStoresTheMessageWithFlagsAndInternalDateAndReportsItsUid) {
    ImapClient client;
    selected(client);
    const runtime::time internalDate(1700000123, 0);
    const std::string text = messageText("<1.2.3@varnolt.example>");

    const auto uid = client.append(folder, text, seenOnly, internalDate);

    ASSERT_TRUE(uid) << client.lastError();
    EXPECT_GT(*uid, 0u);
    const auto files = storedMessages(folderDir());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(readFile(files[0]), onDisk(text));
    EXPECT_EQ(maildirFlags(files[0]), "S");
    // The epoch of the file clock depends on the library, so the time is converted to the system
    // clock before its seconds are compared. Dovecot keeps a Maildir message's internal date as
    // the file's modification time.
    const auto stored = std::chrono::file_clock::to_sys(std::filesystem::last_write_time(files[0]));
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(stored.time_since_epoch()).count(),
              internalDate.seconds());

    const auto second = client.append(folder, messageText("<4.5.6@varnolt.example>"), {}, internalDate);
    ASSERT_TRUE(second) << client.lastError();
    // UIDs rise by one per stored message here because nothing else writes to this user's folder.
    EXPECT_EQ(*second, *uid + 1);
}

TEST_F(ImapClientTest, SearchFindsMessageIdsEvenWithQuotesAndBackslashes) {
    ImapClient client;
    selected(client);
    // The third id holds text that looks like IMAP syntax: a parenthesised list, a literal's
    // length and the list wildcards. Sent unquoted, it would change the meaning of the command.
    const std::array<std::string, 3> ids = {"<1.2.3@varnolt.example>", "<odd\"id\\x@varnolt.example>",
                                            "<(paren) {3} *%@varnolt.example>"};
    for (const std::string& id : ids)
        ASSERT_TRUE(client.append(folder, messageText(id), {}, runtime::time(1700000000, 0)))
            << client.lastError();

    for (size_t i = 0; i < ids.size(); ++i) {
        const auto found = client.searchHeader("Message-Id", ids[i]);
        ASSERT_TRUE(found) << client.lastError();
        // Without a numbering argument the search gives sequence numbers. The folder was new and
        // filled in array order, so the id at index 1 is message 2.
        EXPECT_THAT(*found, ElementsAre(static_cast<uint32_t>(i + 1))) << ids[i];
    }
    const auto none = client.searchHeader("Message-Id", "<9.9.9@varnolt.example>");
    ASSERT_TRUE(none) << client.lastError();
    // No match is a successful search with an empty list, which callers must tell apart from the
    // missing value of a failed one.
    EXPECT_THAT(*none, IsEmpty());
}

// Once a mail before it is gone, a mail's sequence number moves down and its UID stays.
TEST_F(ImapClientTest, SearchGivesSequenceNumbersOrUidsAsAsked) {
    ImapClient client;
    selected(client);
    const auto first =
        client.append(folder, messageText("<1.1.1@varnolt.example>"), {}, runtime::time(1700000000, 0));
    const auto second =
        client.append(folder, messageText("<2.2.2@varnolt.example>"), {}, runtime::time(1700000000, 0));
    ASSERT_TRUE(first && second) << client.lastError();
    const std::array<uint32_t, 1> gone = {*first};
    const std::array<message_flag, 1> deleted = {message_flag::deleted};
    // Expunge removes just the messages flagged as deleted, so the flag has to be set first.
    ASSERT_TRUE(client.addFlags(gone, message_numbering::uid, deleted)) << client.lastError();
    ASSERT_TRUE(client.expunge()) << client.lastError();

    const auto bySequence = client.searchHeader("Message-Id", "<2.2.2@varnolt.example>");
    const auto byUid = client.searchHeader("Message-Id", "<2.2.2@varnolt.example>", message_numbering::uid);

    ASSERT_TRUE(bySequence && byUid) << client.lastError();
    // The second mail was number 2 and moves to 1 after the expunge, while its UID is still the
    // one that append() returned.
    EXPECT_THAT(*bySequence, ElementsAre(1u));
    EXPECT_THAT(*byUid, ElementsAre(*second));
}

TEST_F(ImapClientTest, FetchHeadersGivesTheRequestedRangeThatExists) {
    ImapClient client;
    selected(client);
    for (int i = 1; i <= 3; ++i) {
        const std::string id = "<" + std::to_string(i) + "@varnolt.example>";
        ASSERT_TRUE(client.append(folder, messageText(id, "body " + std::to_string(i)), {},
                                  runtime::time(1700000000, 0)));
    }
    // Gives the server an opportunity to announce the new messages before the count is read.
    ASSERT_TRUE(client.noop());
    ASSERT_EQ(client.messageCount(), 3u);

    // The range reaches past the three stored mails, so only 2 and 3 come back, and the overshoot
    // is not an error.
    const auto headers = client.fetchHeaders(2, 5);

    ASSERT_TRUE(headers) << client.lastError();
    ASSERT_EQ(headers->size(), 2u);
    EXPECT_EQ((*headers)[0].sequenceNumber, 2u);
    EXPECT_THAT((*headers)[0].text, HasSubstr("Message-Id: <2@varnolt.example>\r\n"));
    EXPECT_THAT((*headers)[1].text, HasSubstr("Message-Id: <3@varnolt.example>\r\n"));
    EXPECT_THAT((*headers)[1].text, Not(HasSubstr("body")));
    for (const auto& file : storedMessages(folderDir()))
        EXPECT_EQ(maildirFlags(file), "") << "fetching headers marks nothing seen";
}

TEST_F(ImapClientTest, FlagsAreAddedByUidAndBySequenceNumberAndExpungeRemoves) {
    ImapClient client;
    selected(client);
    const auto first =
        client.append(folder, messageText("<a@varnolt.example>"), {}, runtime::time(1700000000, 0));
    const auto second =
        client.append(folder, messageText("<b@varnolt.example>"), {}, runtime::time(1700000000, 0));
    ASSERT_TRUE(first && second) << client.lastError();
    // A sequence number is usable only once the server has announced that message to the session,
    // which this lets it do before number 1 is used below.
    ASSERT_TRUE(client.noop());

    constexpr message_flag flagged[] = {message_flag::flagged};
    constexpr message_flag deleted[] = {message_flag::deleted};
    const uint32_t byUid[] = {*second};
    const uint32_t bySequence[] = {1};
    EXPECT_TRUE(client.addFlags(byUid, message_numbering::uid, flagged)) << client.lastError();
    EXPECT_TRUE(client.addFlags(bySequence, message_numbering::sequence, deleted)) << client.lastError();

    // Keyed by message id because the directory listing has no fixed order.
    std::map<std::string, std::string> flagsById;
    for (const auto& file : storedMessages(folderDir()))
        flagsById[readFile(file).find("<a@") != std::string::npos ? "a" : "b"] = maildirFlags(file);
    EXPECT_EQ(flagsById["a"], "T") << "Maildir writes \\Deleted as T";
    EXPECT_EQ(flagsById["b"], "F");

    EXPECT_TRUE(client.expunge()) << client.lastError();
    const auto left = storedMessages(folderDir());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_THAT(readFile(left[0]), HasSubstr("<b@varnolt.example>"));
    // Read without another noop, so expunge() itself must have brought the count up to date.
    EXPECT_EQ(client.messageCount(), 1u);
}

TEST_F(ImapClientTest, LargeAppendArrivesWhole) {
    ImapClient client;
    selected(client);
    std::string body;
    // Stops at the first whole line that reaches 8 MiB. Numbering the lines makes a lost, repeated
    // or swapped block show up in the comparison.
    for (int line = 0; body.size() < 8 * 1024 * 1024; ++line)
        body +=
            "line " + std::to_string(line) + " of a long recording attachment AAAAAAAAAAAAAAAAAAAAAAAAAA\r\n";
    const std::string text = messageText("<large@varnolt.example>", body);

    ASSERT_TRUE(client.append(folder, text, {}, runtime::time(1700000000, 0))) << client.lastError();

    const auto files = storedMessages(folderDir());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(readFile(files[0]), onDisk(text));
}

TEST_F(ImapClientTest, LogoutEndsTheSession) {
    ImapClient client;
    loggedIn(client);

    client.logout();

    EXPECT_FALSE(client.isConnected());
    // The server's farewell stays readable after the connection has closed.
    EXPECT_THAT(client.lastResponse(), HasSubstr("BYE"));
    EXPECT_FALSE(client.noop());
    EXPECT_THAT(reportedErrors(client.lastError()),
                ElementsAre("NOOP failed", "Not connected to the IMAP server"));
}

TEST_F(ImapClientTest, AStoppedServerLeavesTheClientDisconnectedUntilItConnectsAgain) {
    ImapClient client;
    loggedIn(client);

    server_->stop();
    // These checks are EXPECT, not ASSERT, because an early return would skip start() and leave
    // the shared server down for the tests that follow.
    EXPECT_FALSE(client.noop());
    EXPECT_FALSE(client.isConnected());
    server_->start();

    // Uses the same client object, so connect() must cope with what the broken session left
    // behind.
    loggedIn(client);
    EXPECT_TRUE(client.noop()) << client.lastError();
}

TEST_F(ImapClientTest, AClientMovesWithItsSession) {
    ImapClient first;
    loggedIn(first);

    // The session passes through a move construction and then a move assignment. Each new owner
    // has to run a command, since create() also needs the login to have moved along with the
    // connection.
    ImapClient second(std::move(first));
    EXPECT_TRUE(second.noop()) << second.lastError();
    ImapClient third;
    third = std::move(second);
    EXPECT_TRUE(third.create(folder)) << third.lastError();
}

} // namespace
} // namespace mailbox
