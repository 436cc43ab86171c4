#include "web/WebBrowser.h"

#include "tests/support/HostilePeer.h"
#include "tests/support/HttpsServer.h"
#include "tests/support/wait_for.h"

#include <gmock/gmock.h>

#include <optional>

namespace web {
namespace {

TEST(WebBrowserTest, LoadsThePageWithTheHeadersAndReturnsItsBodyText) {
    testing_support::HttpsServer server;
    server.respond(
        "/stat/first_run", 200, "OK",
        "<html><head><title>Not body</title></head><body><p>Thanks &amp; </p><p>bye</p></body></html>");
    WebBrowser browser("User-Agent: Varnolt", server.caFile());

    std::string text;
    ASSERT_TRUE(browser.navigate(server.baseAddress() + "stat/first_run", text));

    EXPECT_EQ(text, "Thanks & bye");
    ASSERT_EQ(server.requests().size(), 1u);
    const auto request = server.requests().front();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/stat/first_run");
    EXPECT_EQ(request.headers.at("User-Agent"), "Varnolt");
}

// Each synchronous caller gets its own page, also after pages loaded for nobody in between.
TEST(WebBrowserTest, PagesLoadInArrivalOrderAndEachCallerGetsItsOwnText) {
    testing_support::HttpsServer server;
    server.respond("/one", 200, "OK", "<body>one</body>");
    server.respond("/two", 200, "OK", "<body>two</body>");
    WebBrowser browser("User-Agent: Varnolt", server.caFile());

    browser.post(server.baseAddress() + "one");
    std::string first;
    std::string second;
    ASSERT_TRUE(browser.navigate(server.baseAddress() + "two", first));
    ASSERT_TRUE(browser.navigate(server.baseAddress() + "one", second));

    EXPECT_EQ(first, "two");
    EXPECT_EQ(second, "one");
    std::vector<std::string> targets;
    for (const auto& request : server.requests())
        targets.push_back(request.target);
    EXPECT_THAT(targets, testing::ElementsAre("/one", "/two", "/one"));
}

TEST(WebBrowserTest, APageThatCannotBeLoadedIsNotReportedLoaded) {
    testing_support::HttpsServer server;
    server.respond("/stat/first_run", 200, "OK", "<body>secret</body>");
    struct row {
        const char* name;
        std::string address;
    };
    const row rows[] = {
        {"server not trusted", server.baseAddress() + "stat/first_run"},
        {"nobody listening", "https://127.0.0.1:1/stat/first_run"},
    };
    WebBrowser browser("User-Agent: Varnolt");
    for (const row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string text = "untouched";
        EXPECT_FALSE(browser.navigate(row.address, text));
        EXPECT_EQ(text, "untouched");
    }
}

using testing_support::HostilePeer;
using testing_support::waitFor;

// The load's own limit ends the transfer, not just the caller's wait for it.
TEST(WebBrowserTest, APageFromASilentOrEndlessServerFailsAndTheConnectionIsDropped) {
    struct row {
        const char* name;
        HostilePeer::behaviour peer;
    };
    for (const row& row : {row{"silent", HostilePeer::behaviour::silent},
                           row{"endless body", HostilePeer::behaviour::endlessHttp}}) {
        SCOPED_TRACE(row.name);
        HostilePeer peer(row.peer);
        WebBrowser browser("User-Agent: Varnolt", {}, 500);

        std::string text = "untouched";
        EXPECT_FALSE(browser.navigate(peer.address("http") + "stat/first_run", text));
        EXPECT_EQ(text, "untouched");
        EXPECT_TRUE(waitFor([&] { return peer.allClosed(); }));
    }
}

TEST(WebBrowserTest, DestroyingTheBrowserAbandonsALoadInProgress) {
    HostilePeer peer(HostilePeer::behaviour::silent);
    std::optional<WebBrowser> browser(std::in_place, "User-Agent: Varnolt");
    browser->post(peer.address("http") + "stat/first_run");
    ASSERT_TRUE(waitFor([&] { return peer.connections() == 1; }));

    browser.reset();

    // Well before the load's own limit of 20 s.
    EXPECT_TRUE(waitFor([&] { return peer.allClosed(); }));
}

} // namespace
} // namespace web
