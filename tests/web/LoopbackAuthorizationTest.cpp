#include "web/OAuthorizationHelper.h"

#include "tests/support/AuthorizationOutcomes.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/HttpsServer.h"
#include "tests/support/StandInBrowser.h"
#include "tests/support/wait_for.h"
#include "web/OAuthException.h"
#include "web/Pkce.h"

#include <gmock/gmock.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace web {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;
using testing_support::waitFor;

constexpr const char* tokenAnswer = R"({"access_token": "ya29.loop-A1", "refresh_token": "1/loop-R2"})";

OAuthSettings settingsFor(const testing_support::HttpsServer& server) {
    OAuthSettings settings;
    settings.flow = OAuthSettings::Flow::loopback;
    settings.authorizationHost = server.baseAddress() + "accounts";
    settings.tokenHost = server.baseAddress();
    settings.clientSecret = "secret-Lb7";
    settings.caFile = server.caFile();
    return settings;
}

// The value of a query parameter as sent.
std::string queryValue(const std::string& target, const std::string& name) {
    const size_t start = target.find(name + "=");
    if (start == std::string::npos)
        return {};
    const size_t valueStart = start + name.size() + 1;
    return target.substr(valueStart, target.find('&', valueStart) - valueStart);
}

bool accepts(uint16_t port) {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    return connected;
}

struct loopback_case {
    const char* name;
    const char* mode; // how the stand-in browser answers
    bool cancel;
    const char* outcome;
    bool exchanged;
};

void PrintTo(const loopback_case& row, std::ostream* out) {
    *out << row.name;
}

class LoopbackAuthorizationTest : public testing::TestWithParam<loopback_case> {};

TEST_P(LoopbackAuthorizationTest, TheRedirectOrACancelEndsTheAuthorizationOnceAndClosesTheListener) {
    const loopback_case& row = GetParam();
    testing_support::HttpsServer server;
    server.respond("/accounts/o/oauth2/auth", 200, "OK", "<html>Grant access?</html>");
    server.respond("/oauth2/v3/token", 200, "OK", tokenAnswer);
    testing_support::StandInBrowser browser(row.mode, server.caFile());
    testing_support::AuthorizationOutcomes outcomes;
    testing_support::CapturedLog log;
    OAuthorizationHelper helper(outcomes, settingsFor(server));

    helper.start("john@gmail.com");
    ASSERT_TRUE(waitFor([&] { return !server.requests().empty(); }));
    const std::string authorization = server.requests().front().target;
    if (row.cancel)
        helper.cancel();
    ASSERT_TRUE(waitFor([&] { return !outcomes.calls().empty(); }));

    EXPECT_THAT(outcomes.calls(), ElementsAre(row.outcome));
    EXPECT_THAT(authorization,
                StartsWith("/accounts/o/oauth2/auth?login_hint=john@gmail.com&scope=https%3A%2F%2Fmail."
                           "google.com%2F&redirect_uri=http%3A%2F%2F127.0.0.1%3A"));
    EXPECT_EQ(queryValue(authorization, "code_challenge_method"), "S256");
    const std::string redirectUri = queryValue(authorization, "redirect_uri");
    EXPECT_FALSE(accepts(static_cast<uint16_t>(std::stoi(redirectUri.substr(redirectUri.rfind("%3A") + 3)))));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), row.exchanged ? 2u : 1u);
    if (row.exchanged) {
        const std::string body = requests[1].body;
        EXPECT_THAT(body, StartsWith("grant_type=authorization_code&code=4%2Fgranted-code&"));
        EXPECT_EQ(queryValue(body, "redirect_uri"), redirectUri);
        EXPECT_EQ(Pkce::challengeOf(queryValue(body, "code_verifier")),
                  queryValue(authorization, "code_challenge"));
    }
    if (browser.redirect()) {
        ASSERT_TRUE(waitFor([&] { return browser.page().has_value(); }));
        EXPECT_THAT(*browser.page(), HasSubstr("You can close this window"));
    }
    for (const char* secret : {"ya29.loop-A1", "1/loop-R2", "secret-Lb7"})
        EXPECT_EQ(log.countMentioning(secret), 0) << secret;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LoopbackAuthorizationTest,
    testing::Values(
        loopback_case{"Granted", "grant", false, "succeeded: ya29.loop-A1 1/loop-R2", true},
        loopback_case{"GrantedBehindASilentConnection", "grant after a silent connection", false,
                      "succeeded: ya29.loop-A1 1/loop-R2", true},
        loopback_case{"ForgedState", "wrong state", false,
                      "failed: The answer of the web browser does not belong to this authorization request.",
                      false},
        loopback_case{"Denied", "deny", false,
                      "failed: The authorization in the web browser was refused: access_denied", false},
        loopback_case{"Cancelled", "ignore", true,
                      "failed: The authorization in the web browser was cancelled.", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoopbackAuthorizationStartTest, AnAddressWithoutDomainOpensNoBrowser) {
    testing_support::AuthorizationOutcomes outcomes;
    OAuthorizationHelper helper(outcomes, OAuthSettings{});

    EXPECT_THROW(helper.start("john"), OAuthException);
    helper.cancel();
    EXPECT_TRUE(outcomes.calls().empty());
}

} // namespace
} // namespace web
