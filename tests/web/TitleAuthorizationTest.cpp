#include "web/TitleAuthorization.h"

#include "tests/support/AuthorizationOutcomes.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/HostilePeer.h"
#include "tests/support/HttpsServer.h"
#include "tests/support/StandInBrowser.h"
#include "tests/support/X11TestWindows.h"
#include "tests/support/XvfbDisplay.h"
#include "tests/support/wait_for.h"
#include "tests/web/CancelDuringExchange.h"
#include "web/BrowserLaunch.h"
#include "web/CurlEasy.h"
#include "web/OAuthorizationHelper.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace web {
namespace {

using testing::ElementsAre;
using testing_support::waitFor;

TEST(TitleAuthorizationTest, TheCodeIsTheCompletionTitleWithoutPrefixAndChromesSuffix) {
    struct row {
        const char* name;
        const char* title;
        std::optional<std::string> code;
    };
    const row rows[] = {
        {"Chrome", "Success code=4/AbC_d - Google Chrome", "4/AbC_d"},
        {"no suffix", "Success code=4/AbC_d", "4/AbC_d"},
        {"another browser's suffix stays", "Success code=4/AbC_d - Mozilla Firefox",
         "4/AbC_d - Mozilla Firefox"},
        {"denied page", "Denied error=access_denied - Google Chrome", std::nullopt},
        {"prefix not at the start", "Mail: Success code=4/x", std::nullopt},
    };
    for (const row& row : rows)
        EXPECT_EQ(TitleAuthorization::codeFromTitle(row.title), row.code) << row.name;
}

TEST(TitleAuthorizationTest, OnlyAQuotedKnownBrowserGetsItsNewWindowSwitch) {
    struct row {
        const char* name;
        const char* command;
        BrowserLaunch launch;
    };
    const row rows[] = {
        {"quoted firefox",
         R"("C:\Program Files\Mozilla Firefox\FIREFOX.EXE" -osint -url "%1")",
         {R"(c:\program files\mozilla firefox\firefox.exe)", "-new-window"}},
        {"quoted chrome", R"("/opt/Chrome.exe" %U)", {"/opt/chrome.exe", "--new-window"}},
        {"quoted explorer", R"("iexplore.exe")", {"iexplore.exe", "-new"}},
        {"quoted unknown browser", R"("/usr/bin/epiphany" %U)", {}},
        {"unquoted firefox", "firefox.exe %u", {}},
        {"no default browser", "", {}},
    };
    for (const row& row : rows)
        EXPECT_EQ(BrowserLaunch::choose(row.command), row.launch) << row.name;
}

struct title_case {
    const char* name;
    int status;
    const char* answer;
    const char* outcome;
};

void PrintTo(const title_case& row, std::ostream* out) {
    *out << row.name;
}

class TitleFlowTest : public testing::TestWithParam<title_case> {
protected:
    // libcurl's global start leaves OpenSSL state with the thread that runs it; the timer pool's thread
    // lives past the leak check, so the start happens here.
    static void SetUpTestSuite() { const CurlEasy start; }
};

class TitleFlowCancelTest : public testing::Test {
protected:
    static void SetUpTestSuite() { const CurlEasy start; }
};

// The test plays the window manager: it lists the windows and receives the close requests.
TEST_P(TitleFlowTest, TheFirstCompletionWindowIsClosedAndItsCodeExchanged) {
    const title_case& row = GetParam();
    testing_support::XvfbDisplay display;
    testing_support::X11TestWindows windows;
    windows.add("Inbox - Mail");
    const uint32_t first = windows.add("Success code=4/first - Google Chrome", false);
    windows.add("Success code=4/second");
    testing_support::HttpsServer server;
    server.respond("/accounts/o/oauth2/auth", 200, "OK", "<html>Grant access?</html>");
    server.respond("/oauth2/v3/token", row.status, "Status", row.answer);
    testing_support::StandInBrowser browser("ignore", server.caFile());
    testing_support::AuthorizationOutcomes outcomes;
    testing_support::CapturedLog log;
    OAuthSettings settings;
    settings.flow = OAuthSettings::Flow::title;
    settings.authorizationHost = server.baseAddress() + "accounts";
    settings.tokenHost = server.baseAddress();
    settings.clientId = "11111111111-abc.apps.example";
    settings.caFile = server.caFile();
    OAuthorizationHelper helper(outcomes, settings);

    helper.start("john@gmail.com");

    ASSERT_TRUE(waitFor([&] { return !outcomes.calls().empty(); }));
    EXPECT_THAT(outcomes.calls(), ElementsAre(row.outcome));
    ASSERT_TRUE(waitFor([&] { return !windows.closeRequests().empty(); }));
    EXPECT_THAT(windows.closeRequests(), ElementsAre(first));
    // The stand-in browser's page load and the one exchange, in either order.
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 2; }));
    auto requests = server.requests();
    std::ranges::sort(requests, {}, &testing_support::HttpsServer::request::method);
    EXPECT_EQ(requests.back().body,
              "grant_type=authorization_code&code=4/first&client_id=11111111111-abc.apps.example"
              "&client_secret=Tr8kWq2NvXb7LmYc4GsPa9Hj&redirect_uri=urn:ietf:wg:oauth:2.0:oob:auto");
    EXPECT_EQ(requests.front().target,
              "/accounts/o/oauth2/"
              "auth?login_hint=john%40gmail.com&scope=https%3A%2F%2Fmail.google.com%2F"
              "%20https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fcontacts.readonly"
              "%20https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fcontacts.other.readonly&redirect_uri="
              "urn:ietf:wg:oauth:2.0:oob:auto&response_type=code&client_id=11111111111-abc.apps.example");
    EXPECT_TRUE(log.contains("I OAuthorizationHelper::authorizeToken() browser launched: " +
                             server.baseAddress() + requests.front().target.substr(1)));
    for (const char* secret : {"ya29.title-A", "1/title-R", "Tr8kWq2NvXb7LmYc4GsPa9Hj"})
        EXPECT_EQ(log.countMentioning(secret), 0) << secret;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TitleFlowTest,
    testing::Values(
        title_case{"Granted", 200, R"({"access_token": "ya29.title-A", "refresh_token": "1/title-R"})",
                   "succeeded: ya29.title-A 1/title-R"},
        title_case{
            "Refused", 400, R"({"error": "invalid_grant"})",
            R"(failed: getAccessToken: bad response, code: 400, response: {"error": "invalid_grant"})"},
        title_case{"NoRefreshToken", 200, R"({"access_token": "ya29.title-A"})",
                   R"(failed: getAccessToken: cannot find "refresh_token" param)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The exchange runs on the timer pool's thread in the design; Cancel must not wait for it there either.
TEST_F(TitleFlowCancelTest, CancelDuringTheTokenExchangeReturnsAtOnceAndAbandonsTheExchange) {
    testing_support::XvfbDisplay display;
    testing_support::X11TestWindows windows;
    windows.add("Success code=4/first - Google Chrome", false);
    testing_support::HttpsServer server;
    server.respond("/accounts/o/oauth2/auth", 200, "OK", "<html>Grant access?</html>");
    testing_support::HostilePeer tokenServer(testing_support::HostilePeer::behaviour::silent);
    testing_support::StandInBrowser browser("ignore", server.caFile());
    testing_support::AuthorizationOutcomes outcomes;
    OAuthSettings settings;
    settings.flow = OAuthSettings::Flow::title;
    settings.authorizationHost = server.baseAddress() + "accounts";
    settings.tokenHost = tokenServer.address("http");
    settings.caFile = server.caFile();
    OAuthorizationHelper helper(outcomes, settings);
    helper.start("john@gmail.com");
    web_testing::expectCancelReturnsAtOnceAndAbandonsTheExchange(helper, outcomes, tokenServer);
}

} // namespace
} // namespace web
