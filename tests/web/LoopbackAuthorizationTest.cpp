#include "web/OAuthorizationHelper.h"

#include "runtime/pruntime_error.h"
#include "tests/support/AuthorizationOutcomes.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/HostilePeer.h"
#include "tests/support/HttpsServer.h"
#include "tests/support/StandInBrowser.h"
#include "tests/support/wait_for.h"
#include "tests/web/CancelDuringExchange.h"
#include "web/LoopbackAuthorization.h"
#include "web/OAuthException.h"
#include "web/Pkce.h"

#include <gmock/gmock.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace web {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;
using testing_support::waitFor;

constexpr const char* tokenAnswer = R"({"access_token": "ya29.loop-A1", "refresh_token": "1/loop-R2"})";

// The base address ends in a slash, so "accounts" is appended without one. The requests then go to
// /accounts/o/oauth2/auth and /oauth2/v3/token, the paths the tests script.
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
    // The search is for plain text, so the name must not also be the ending of an earlier
    // parameter's name. The "=" keeps "code_challenge" from matching "code_challenge_method".
    const size_t start = target.find(name + "=");
    if (start == std::string::npos)
        return {};
    const size_t valueStart = start + name.size() + 1;
    // For the last parameter find returns npos. The length is then still larger than what remains,
    // and substr stops at the end of the text.
    return target.substr(valueStart, target.find('&', valueStart) - valueStart);
}

// Tells whether something listens on the port by connecting and closing again without sending
// anything. After the listener is closed the connection is refused.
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
    // Whether a token request is expected after the authorization request, which makes two
    // requests at the server instead of one.
    bool exchanged;
};

// GoogleTest finds this by the type of its argument, so it must stay in the namespace of
// loopback_case. Failures then show the row's name instead of its bytes.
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
    // Declared last and so destroyed first, while the outcomes it reports to still exist.
    OAuthorizationHelper helper(outcomes, settingsFor(server));

    helper.start("john+tag@gmail.com");
    // Cancel must meet a sign-in that is under way, and the checks below need the address the
    // browser was sent to. Both call for waiting until the provider's page has been requested.
    ASSERT_TRUE(waitFor([&] { return !server.requests().empty(); }));
    const std::string authorization = server.requests().front().target;
    if (row.cancel)
        helper.cancel();
    ASSERT_TRUE(waitFor([&] { return !outcomes.calls().empty(); }));

    EXPECT_THAT(outcomes.calls(), ElementsAre(row.outcome));
    EXPECT_THAT(
        authorization,
        StartsWith("/accounts/o/oauth2/auth?login_hint=john%2Btag%40gmail.com&scope=https%3A%2F%2Fmail."
                   "google.com%2F%20https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fcontacts.readonly"
                   "%20https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fcontacts.other.readonly"
                   "&redirect_uri=http%3A%2F%2F127.0.0.1%3A"));
    EXPECT_EQ(queryValue(authorization, "code_challenge_method"), "S256");
    const std::string redirectUri = queryValue(authorization, "redirect_uri");
    const auto port = static_cast<uint16_t>(std::stoi(redirectUri.substr(redirectUri.rfind("%3A") + 3)));
    // Polled, since the listener may close a little after the outcome is reported.
    EXPECT_TRUE(waitFor([&] { return !accepts(port); }));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), row.exchanged ? 2u : 1u);
    if (row.exchanged) {
        const std::string body = requests[1].body;
        EXPECT_THAT(body, StartsWith("grant_type=authorization_code&code=4%2Fgranted-code&"));
        // The exchange must repeat the redirect address of the authorization request exactly, port
        // included.
        EXPECT_EQ(queryValue(body, "redirect_uri"), redirectUri);
        // The verifier is sent only with the exchange, and hashing it must give the challenge
        // announced at the start. That ties the code to the one who asked for it.
        EXPECT_EQ(Pkce::challengeOf(queryValue(body, "code_verifier")),
                  queryValue(authorization, "code_challenge"));
    }
    if (browser.redirect()) {
        ASSERT_TRUE(waitFor([&] { return browser.page().has_value(); }));
        EXPECT_THAT(*browser.page(), HasSubstr("You can close this window"));
    }
    // The state and the challenge are new in each run, so they are taken from the request. The
    // address is logged once, but the check on the state shows that its query is not logged in
    // full.
    for (const std::string& secret :
         {std::string("ya29.loop-A1"), std::string("1/loop-R2"), std::string("secret-Lb7"),
          queryValue(authorization, "state"), queryValue(authorization, "code_challenge")})
        EXPECT_EQ(log.countMentioning(secret), 0) << secret;
    EXPECT_EQ(log.countMentioning("browser launched: " + server.baseAddress() +
                                  "accounts/o/oauth2/auth?login_hint="),
              1);
}

// The names become part of the test names, for which GoogleTest allows no blanks. The mode texts
// are free of that rule. Only the two granted rows lead to an exchange, since a refusal or a
// cancel leaves no code to trade.
INSTANTIATE_TEST_SUITE_P(
    Rows, LoopbackAuthorizationTest,
    testing::Values(loopback_case{"Granted", "grant", false, "succeeded: ya29.loop-A1 1/loop-R2", true},
                    loopback_case{"GrantedBehindASilentConnection", "grant after a silent connection", false,
                                  "succeeded: ya29.loop-A1 1/loop-R2", true},
                    loopback_case{"Denied", "deny", false,
                                  "failed: The authorization in the web browser was refused: access_denied",
                                  false},
                    loopback_case{"Cancelled", "ignore", true,
                                  "failed: The authorization in the web browser was cancelled.", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The whole answer to one request sent to the listener, which closes every connection it answers.
std::string askListener(uint16_t port, const std::string& request) {
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    // Limits each wait for data to 10 s, so a listener that leaves the connection open cannot hang
    // the test.
    const timeval limit{10, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(client, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
        char buffer[1024];
        // Ends when the listener closes the connection (0) or when an error or the time limit
        // strikes (-1). Whatever came until then is returned, and a connection that failed gives
        // an empty text.
        for (ssize_t got; (got = ::recv(client, buffer, sizeof buffer, 0)) > 0;)
            answer.append(buffer, static_cast<size_t>(got));
    }
    ::close(client);
    return answer;
}

// A started authorisation whose browser loads the provider's page and then leaves the redirect to the
// test.
class LoopbackRedirectTest : public testing::Test {
protected:
    void SetUp() override {
        server.respond("/accounts/o/oauth2/auth", 200, "OK", "<html>Grant access?</html>");
        server.respond("/oauth2/v3/token", 200, "OK", tokenAnswer);
        helper.start("john@gmail.com");
        // A failed assertion in SetUp keeps the test body from running, so no test goes on with an
        // empty state or port 0.
        ASSERT_TRUE(waitFor([&] { return !server.requests().empty(); }));
        const std::string authorization = server.requests().front().target;
        state = queryValue(authorization, "state");
        const std::string redirectUri = queryValue(authorization, "redirect_uri");
        port = static_cast<uint16_t>(std::stoi(redirectUri.substr(redirectUri.rfind("%3A") + 3)));
    }

    [[nodiscard]] std::string redirect(const std::string& query) const {
        // The query goes out exactly as given, so callers encode it themselves.
        return askListener(port, "GET /?" + query + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    }

    // The order matters: the browser and the helper are built from the server and the outcomes
    // above them, and are destroyed before them.
    testing_support::HttpsServer server;
    testing_support::StandInBrowser browser{"ignore", server.caFile()};
    testing_support::AuthorizationOutcomes outcomes;
    OAuthorizationHelper helper{outcomes, settingsFor(server)};
    std::string state;
    uint16_t port = 0;
};

// Any local process can reach the listener; only the provider knows the state.
TEST_F(LoopbackRedirectTest, RequestsWithoutTheStateAreRefusedAndTheWaitGoesOn) {
    // Each request misses in one point: the right state on another path, a wrong state, no state
    // at all, and the right state sent with POST. The two with an error show that even a refusal
    // counts only with the state.
    const std::string forged[] = {
        "GET /favicon.ico?state=" + state + "&code=4%2Fother HTTP/1.1\r\n\r\n",
        "GET /?state=forged&error=Call+0800+to+unlock HTTP/1.1\r\n\r\n",
        "GET /?error=access_denied HTTP/1.1\r\n\r\n",
        "POST /?state=" + state + "&code=4%2Fother HTTP/1.1\r\n\r\n",
    };
    for (const std::string& request : forged)
        EXPECT_THAT(askListener(port, request), StartsWith("HTTP/1.1 400 ")) << request;
    EXPECT_TRUE(outcomes.calls().empty());

    // The genuine redirect still works after four refused requests, and the single exchange
    // carries its code and not "4/other" from the others.
    EXPECT_THAT(redirect("state=" + state + "&code=4%2Fgranted-code"), StartsWith("HTTP/1.1 200 OK"));

    ASSERT_TRUE(waitFor([&] { return !outcomes.calls().empty(); }));
    EXPECT_THAT(outcomes.calls(), ElementsAre("succeeded: ya29.loop-A1 1/loop-R2"));
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_THAT(server.requests()[1].body,
                StartsWith("grant_type=authorization_code&code=4%2Fgranted-code&"));
}

TEST_F(LoopbackRedirectTest, ARefusalShowsTheProvidersErrorCodeButNoFreeText) {
    // The state is right, so this counts as the provider's answer and gets a 200. The decoded
    // error "Call 0800 to unlock" is a sentence and not a code like access_denied, so the message
    // leaves it out.
    EXPECT_THAT(redirect("error=Call+0800+to+unlock&state=" + state), StartsWith("HTTP/1.1 200 OK"));

    ASSERT_TRUE(waitFor([&] { return !outcomes.calls().empty(); }));
    EXPECT_THAT(outcomes.calls(), ElementsAre("failed: The authorization in the web browser was refused."));
}

// The query is read as a form encodes it: "%xx" for any byte, "+" for a blank.
TEST_F(LoopbackRedirectTest, TheQueryIsDecodedAsAFormBeforeItIsRead) {
    std::string encodedState;
    // Encodes every character, also those that need none: "A" becomes "%41". The cast keeps a
    // negative char from being widened to more than two hex digits.
    for (const char c : state)
        encodedState += runtime::formatText("%%%02X", static_cast<unsigned char>(c));
    EXPECT_THAT(redirect("code=4%2Fgranted+code&state=" + encodedState), StartsWith("HTTP/1.1 200 OK"));

    ASSERT_TRUE(waitFor([&] { return !outcomes.calls().empty(); }));
    EXPECT_THAT(outcomes.calls(), ElementsAre("succeeded: ya29.loop-A1 1/loop-R2"));
    ASSERT_EQ(server.requests().size(), 2u);
    // "4%2Fgranted+code" is read as "4/granted code" and encoded afresh for the exchange, where
    // the blank becomes "%20".
    EXPECT_THAT(server.requests()[1].body,
                StartsWith("grant_type=authorization_code&code=4%2Fgranted%20code&"));
}

TEST(LoopbackTimeLimitTest, ABrowserThatNeverComesBackEndsTheWaitAtTheLimit) {
    EXPECT_EQ(LoopbackAuthorization::redirectLimit, std::chrono::minutes(5));
    testing_support::HttpsServer server;
    server.respond("/accounts/o/oauth2/auth", 200, "OK", "<html>Grant access?</html>");
    testing_support::StandInBrowser browser("ignore", server.caFile());
    testing_support::AuthorizationOutcomes outcomes;
    // Uses the flow directly, as its constructor takes the time limit. 300 ms stand in for the
    // five minutes checked above.
    LoopbackAuthorization flow(outcomes, settingsFor(server), std::chrono::milliseconds(300));

    flow.authorize("john@gmail.com");

    ASSERT_TRUE(waitFor([&] { return !outcomes.calls().empty(); }));
    EXPECT_THAT(outcomes.calls(), ElementsAre("failed: The web browser did not come back in time."));
}

// The exchange waits on a token server that accepted and stays silent; Cancel must not wait with it.
TEST(LoopbackCancelTest, CancelDuringTheTokenExchangeReturnsAtOnceAndAbandonsTheExchange) {
    testing_support::HttpsServer server;
    server.respond("/accounts/o/oauth2/auth", 200, "OK", "<html>Grant access?</html>");
    testing_support::HostilePeer tokenServer(testing_support::HostilePeer::behaviour::silent);
    testing_support::StandInBrowser browser("grant", server.caFile());
    testing_support::AuthorizationOutcomes outcomes;
    OAuthSettings settings = settingsFor(server);
    // Only the exchange goes to the silent peer. The provider's page still comes from the HTTPS
    // server, so the browser can grant access and the flow gets as far as the exchange.
    settings.tokenHost = tokenServer.address("http");
    OAuthorizationHelper helper(outcomes, settings);
    helper.start("john@gmail.com");
    web_testing::expectCancelReturnsAtOnceAndAbandonsTheExchange(helper, outcomes, tokenServer);
}

TEST(LoopbackAuthorizationStartTest, AnAddressWithoutDomainOpensNoBrowser) {
    testing_support::AuthorizationOutcomes outcomes;
    OAuthorizationHelper helper(outcomes, OAuthSettings{});

    // The address is refused with an exception to the caller, not through the outcomes. A cancel
    // afterwards finds nothing to end and must report nothing either.
    EXPECT_THROW(helper.start("john"), OAuthException);
    helper.cancel();
    EXPECT_TRUE(outcomes.calls().empty());
}

} // namespace
} // namespace web
