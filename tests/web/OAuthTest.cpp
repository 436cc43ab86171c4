#include "web/OAuth.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/HttpsServer.h"
#include "web/OAuthException.h"

#include <gmock/gmock.h>

namespace web {
namespace {

using testing::HasSubstr;
using testing::Not;

constexpr const char* accessToken = "ya29.access-7Hq";
constexpr const char* refreshToken = "1/refresh-Kp2";
constexpr const char* clientSecret = "secret-Zx81";

OAuthSettings settingsFor(const testing_support::HttpsServer& server) {
    OAuthSettings settings;
    settings.tokenHost = server.baseAddress();
    settings.clientId = "11111111111-abc.apps.example";
    settings.clientSecret = clientSecret;
    settings.caFile = server.caFile();
    return settings;
}

void expectNoSecretIn(const testing_support::CapturedLog& log) {
    for (const char* secret : {accessToken, refreshToken, clientSecret})
        EXPECT_EQ(log.countMentioning(secret), 0) << secret;
}

TEST(OAuthTest, TheCodeIsExchangedWithTheClientsCredentialsForBothTokens) {
    testing_support::HttpsServer server;
    server.respond("/oauth2/v3/token", 200, "OK",
                   std::string("{\n \"access_token\": \"") + accessToken + "\",\n \"expires_in\": 3599,\n" +
                       " \"refresh_token\": \"" + refreshToken + "\"\n}");
    testing_support::CapturedLog log;

    const OAuthTokens tokens =
        OAuth(settingsFor(server)).getAccessToken("4/code-9", "urn:ietf:wg:oauth:2.0:oob:auto");

    EXPECT_EQ(tokens.accessToken, accessToken);
    EXPECT_EQ(tokens.refreshToken, refreshToken);
    ASSERT_EQ(server.requests().size(), 1u);
    const auto request = server.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/oauth2/v3/token");
    EXPECT_EQ(request.headers.at("Content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.headers.at("User-Agent"), "Varnolt");
    EXPECT_EQ(request.body,
              std::string("grant_type=authorization_code&code=4/code-9&client_id=11111111111-abc."
                          "apps.example&client_secret=") +
                  clientSecret + "&redirect_uri=urn:ietf:wg:oauth:2.0:oob:auto");
    EXPECT_TRUE(log.contains("D OAuth::getAccessToken() success"));
    expectNoSecretIn(log);
}

TEST(OAuthTest, AnAnswerWithoutBothTokensInTheExpectedFormFails) {
    struct row {
        const char* name;
        int status;
        std::string body;
        std::string message;
    };
    const std::string access = std::string("\"access_token\": \"") + accessToken + "\"";
    const row rows[] = {
        {"other status", 400, "{\"error\": \"invalid_grant\"}",
         "getAccessToken: bad response, code: 400, response: {\"error\": \"invalid_grant\"}"},
        {"no blank after the colon", 200,
         std::string("{\"access_token\":\"") + accessToken + "\",\"refresh_token\":\"" + refreshToken + "\"}",
         "getAccessToken: cannot find \"access_token\" param"},
        {"no refresh token", 200, "{" + access + ", \"expires_in\": 3599}",
         "getAccessToken: cannot find \"refresh_token\" param"},
        {"value without its closing quote", 200, "{\"access_token\": \"cut",
         "getAccessToken: cannot find \"access_token\" param end"},
    };
    for (const row& row : rows) {
        SCOPED_TRACE(row.name);
        testing_support::HttpsServer server;
        server.respond("/oauth2/v3/token", row.status, "Status", row.body);
        testing_support::CapturedLog log;
        try {
            (void)OAuth(settingsFor(server)).getAccessToken("4/code-9", "urn:ietf:wg:oauth:2.0:oob:auto");
            ADD_FAILURE() << "no exception";
        } catch (const OAuthException& failure) {
            EXPECT_EQ(failure.what(), row.message);
        }
        EXPECT_TRUE(log.contains("E OAuth::getAccessToken() failed: " + row.message));
    }
}

TEST(OAuthTest, ARefreshTokenBuysANewAccessTokenWithoutANewRefreshToken) {
    testing_support::HttpsServer server;
    server.respond("/oauth2/v3/token", 200, "OK",
                   std::string("{\"access_token\": \"") + accessToken + "\", \"expires_in\": 3599}");
    testing_support::CapturedLog log;

    EXPECT_EQ(OAuth(settingsFor(server)).refreshAccessToken(refreshToken), accessToken);

    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().front().body,
              std::string("grant_type=refresh_token&refresh_token=") + refreshToken +
                  "&client_id=11111111111-abc.apps.example&client_secret=" + clientSecret);
    expectNoSecretIn(log);
}

TEST(OAuthTest, AnUntrustedTokenServerIsAnHttpFailure) {
    testing_support::HttpsServer server;
    server.respond("/oauth2/v3/token", 200, "OK", "{}");
    OAuthSettings settings = settingsFor(server);
    settings.caFile.clear();

    EXPECT_THROW((void)OAuth(settings).refreshAccessToken(refreshToken), std::exception);
    EXPECT_TRUE(server.requests().empty());
}

TEST(OAuthTest, AddressesAndTheXoauth2Text) {
    EXPECT_EQ(getDomain("john@corp.example"), "corp.example");
    EXPECT_EQ(getDomain("a@b@c"), "b@c");
    try {
        (void)getDomain("john");
        ADD_FAILURE() << "no exception";
    } catch (const OAuthException& failure) {
        EXPECT_STREQ(failure.what(), "getDomain: cannot get domain from email: john");
    }
    EXPECT_EQ(fullAddress("john", "gmail.com"), "john@gmail.com");
    EXPECT_EQ(fullAddress("john@corp.example", "gmail.com"), "john@corp.example");
    EXPECT_EQ(xoauth2String("john@gmail.com", "tok"), std::string("user=john@gmail.com\x01"
                                                                  "auth=Bearer tok\x01\x01"));
}

} // namespace
} // namespace web
