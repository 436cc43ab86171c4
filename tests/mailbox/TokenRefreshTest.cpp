#include "mailbox/ImapServer.h"
#include "mailbox/SmtpForwarder.h"
#include "mailbox/TokenRefresher.h"

#include "tests/mailbox/ForwardingEvents.h"
#include "tests/mailbox/ImapServerRig.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/HttpsServer.h"
#include "tests/support/SmtpServer.h"

#include <gmock/gmock.h>

namespace mailbox {
namespace {

using namespace mailbox_testing;

constexpr const char* owner = "anna@varnolt.example";
constexpr const char* expiredToken = "ya29.expired-Tok1";
constexpr const char* newToken = "ya29.renewed-Tok2";
constexpr const char* refreshToken = "1/refresh-Tok3";
constexpr const char* clientSecret = "client-Secret4";

struct refresh_case {
    const char* name;
    const char* refreshToken; // stored with the login
    int tokenStatus;          // of the token endpoint's answer
    bool loggedIn;
    std::vector<std::string> stored; // access tokens handed to the settings
    size_t tokenRequests;
    std::vector<std::string> providerTargets; // of an IMAP login
};

// The check of a token as Dovecot asks for it.
std::string introspection(const std::string& token) {
    return "/introspect?token=" + token + "&client_id=&client_secret=";
}

void PrintTo(const refresh_case& row, std::ostream* out) {
    *out << row.name;
}

// The provider: its token endpoint renews, and its introspection tells Dovecot which token is good.
class Provider {
public:
    explicit Provider(int tokenStatus) {
        https.respond("/oauth2/v3/token", tokenStatus, "Status",
                      tokenStatus == 200
                          ? std::string(R"({"access_token": ")") + newToken + R"(", "expires_in": 3599})"
                          : R"({"error": "invalid_grant"})");
        https.respond("/introspect", 401, "Unauthorized", R"({"active": "false"})");
        https.respond(introspection(newToken), 200, "OK",
                      std::string(R"({"email": ")") + owner + R"(", "active": "true"})");
    }

    [[nodiscard]] std::shared_ptr<const TokenRefresher> refresher() {
        web::OAuthSettings settings;
        settings.tokenHost = https.baseAddress();
        settings.clientSecret = clientSecret;
        settings.caFile = https.caFile();
        return std::make_shared<TokenRefresher>(settings, [this](const std::string& token) {
            const std::lock_guard lock(storedLock);
            stored.push_back(token);
        });
    }
    [[nodiscard]] std::vector<std::string> storedTokens() {
        const std::lock_guard lock(storedLock);
        return stored;
    }
    [[nodiscard]] size_t tokenRequests() const {
        size_t count = 0;
        for (const auto& request : https.requests())
            count += request.target == "/oauth2/v3/token" ? 1 : 0;
        return count;
    }

    testing_support::HttpsServer https;
    std::mutex storedLock;
    std::vector<std::string> stored;
};

void expectNoSecretIn(const testing_support::CapturedLog& log) {
    for (const char* secret : {expiredToken, newToken, refreshToken, clientSecret})
        EXPECT_EQ(log.countMentioning(secret), 0) << secret;
}

const std::string checkExpired = introspection(expiredToken);
const std::string checkNew = introspection(newToken);
const auto rows = testing::Values(
    refresh_case{
        "Renewed", refreshToken, 200, true, {newToken}, 1, {checkExpired, "/oauth2/v3/token", checkNew}},
    refresh_case{"NoRefreshToken", "", 200, false, {}, 0, {checkExpired}},
    refresh_case{"RenewalRefused", refreshToken, 400, false, {}, 1, {checkExpired, "/oauth2/v3/token"}});

class ImapTokenRefreshTest : public testing::TestWithParam<refresh_case> {};

TEST_P(ImapTokenRefreshTest, ARefusedTokenIsRenewedOnceAndTheLoginTriedAgain) {
    const refresh_case& row = GetParam();
    testing_support::CapturedLog log;
    Provider provider(row.tokenStatus);
    testing_support::DovecotServer::options withOAuth;
    withOAuth.oauth2IntrospectionUrl = provider.https.baseAddress() + "introspect?token=";
    withOAuth.oauth2CaFile = provider.https.caFile();
    testing_support::DovecotServer dovecot(withOAuth);
    core::MailServerData server;
    server.provider = core::MailProvider::Custom;
    server.imapHost = dovecot.host();
    server.imapPort = dovecot.imapPort();
    server.domain = "varnolt.example";
    imap_server_options options;
    options.caFile = dovecot.caFile();
    options.tokenRefresher = provider.refresher();
    mailbox_testing::WorkerRig rig(server, options);

    rig.server->login({owner, {}, true, expiredToken, row.refreshToken}, false);

    ASSERT_TRUE(rig.handlerCalls(1));
    EXPECT_EQ(rig.handler.calls().front() == "ack", row.loggedIn) << rig.handler.calls().front();
    EXPECT_EQ(provider.storedTokens(), row.stored);
    EXPECT_EQ(provider.tokenRequests(), row.tokenRequests);
    std::vector<std::string> targets;
    for (const auto& request : provider.https.requests())
        targets.push_back(request.target);
    EXPECT_EQ(targets, row.providerTargets);
    expectNoSecretIn(log);
}

INSTANTIATE_TEST_SUITE_P(Rows, ImapTokenRefreshTest, rows,
                         [](const auto& info) { return std::string(info.param.name); });

class SmtpTokenRefreshTest : public testing::TestWithParam<refresh_case> {};

TEST_P(SmtpTokenRefreshTest, ARefusedTokenIsRenewedOnceAndTheMailSentOnce) {
    const refresh_case& row = GetParam();
    testing_support::CapturedLog log;
    Provider provider(row.tokenStatus);
    const testing_support::SmtpServer smtp(
        {testing_support::SmtpServer::security::StartTls, owner, {}, newToken});
    mailbox_testing::ForwardingEvents events;
    core::TrayIndicator tray;
    SmtpForwarder forwarder(events, tray, smtp.caFile(), provider.refresher());
    forwarding_account account;
    account.login = {owner, {}, true, expiredToken, row.refreshToken};
    account.mailServer.smtpHost = smtp.host();
    account.mailServer.smtpPort = smtp.port();
    account.mailServer.smtpSecurity = core::SmtpSecurity::Tls;
    account.ownerAddress = owner;

    forwarder.forward(
        account, "first@example.com", "Skype chat with Bob",
        "From: Bob <bob@example.com>\r\nTo: anna@varnolt.example\r\nSubject: Skype chat with Bob\r\n"
        "\r\nHello\r\n",
        "Skype chat");

    ASSERT_EQ(events.calls().size(), 1u);
    EXPECT_EQ(events.calls().front() == "forwarded", row.loggedIn) << events.calls().front();
    EXPECT_EQ(smtp.receivedCount(), row.loggedIn ? 1 : 0);
    EXPECT_EQ(provider.storedTokens(), row.stored);
    EXPECT_EQ(provider.tokenRequests(), row.tokenRequests);
    expectNoSecretIn(log);
}

INSTANTIATE_TEST_SUITE_P(Rows, SmtpTokenRefreshTest, rows,
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mailbox
