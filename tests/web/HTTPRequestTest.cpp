/*
 * Sends real HTTP requests to local servers and checks what arrives there and what comes back. A
 * request is made in three steps, from a session to a connection to a GET or POST, then filled
 * with headers and a body, sent, and read afterwards. An HTTP error status counts as an answer,
 * while a failed connection, an overlong answer or a stop is thrown as an exception. The last
 * tests use peers that never finish or never answer, and check that the connection is really
 * dropped.
 */
#include "web/HTTPRequest.h"

#include "web/HTTPConnection.h"
#include "web/InternetException.h"

#include "tests/support/HostilePeer.h"
#include "tests/support/HttpsServer.h"
#include "tests/support/wait_for.h"

#include <gmock/gmock.h>

#include <thread>

namespace web {
namespace {

using testing::HasSubstr;

class HTTPRequestTest : public testing::Test {
protected:
    // The session and the connection are local to this call, so the returned request must work
    // after the caller's handles to both are gone. Any verb other than "POST" opens a GET.
    [[nodiscard]] std::shared_ptr<Internet::HTTPRequest>
    open(const std::string& verb, const std::string& path, const std::filesystem::path& caFile) const {
        const auto connection = Internet::open("Varnolt", {}, caFile)->connect(server.baseAddress(), {}, {});
        return verb == "POST" ? connection->openPost(path) : connection->openGet(path);
    }

    testing_support::HttpsServer server;
};

TEST_F(HTTPRequestTest, SendsTheRequestAsScriptedAndReadsTheWholeAnswer) {
    // A reason phrase of 3000 characters shows that the status text is not cut to some usual short
    // length.
    const std::string longReason(3000, 'r');
    server.respond("/page", 202, longReason, "<p>answer</p>");
    struct row {
        const char* name;
        const char* verb;
        const char* body;
    };
    for (const row& row : {row{"get", "GET", ""}, row{"post with body", "POST", "a=1&b=2"}}) {
        SCOPED_TRACE(row.name);
        const auto request = open(row.verb, "/page?x=1&y=%2B", server.caFile());
        request->addHeader("X-Line: whole");
        request->addHeader("X-Pair", "value");
        request->addHeader("Accept", "text/html");
        request->setBody(row.body);
        request->send();

        EXPECT_EQ(request->statusCode(), 202);
        EXPECT_EQ(request->statusText(), longReason);
        // The name is asked for in lower case, as header names do not depend on case. An absent
        // header gives an empty text and no error.
        EXPECT_EQ(request->headerValue("content-type"), "text/html; charset=utf-8");
        EXPECT_EQ(request->headerValue("X-Absent"), "");
        EXPECT_EQ(request->readBody(), "<p>answer</p>");
        const auto received = server.requests().back();
        EXPECT_EQ(received.method, row.verb);
        // "%2B" must arrive as written. Decoding it would turn it into a plus sign, and encoding
        // it again would give "%252B".
        EXPECT_EQ(received.target, "/page?x=1&y=%2B");
        EXPECT_EQ(received.headers.at("User-Agent"), "Varnolt");
        EXPECT_EQ(received.headers.at("Accept"), "*/*");
        EXPECT_EQ(received.headers.at("X-Line"), "whole");
        EXPECT_EQ(received.headers.at("X-Pair"), "value");
        EXPECT_EQ(received.body, row.body);
    }
}

TEST_F(HTTPRequestTest, AnUnscriptedPathIsAnAnswerNotAFailure) {
    const auto request = open("GET", "/nowhere", server.caFile());
    request->send();
    EXPECT_EQ(request->statusCode(), 404);
    EXPECT_EQ(request->statusText(), "Not Found");
}

TEST_F(HTTPRequestTest, AServerThatCannotBeVerifiedOrReachedFailsWithTextAndCode) {
    server.respond("/page", 200, "OK", "secret page");
    // This certificate is made out to mail.example, but its row below trusts the server's own CA
    // file. The name is then the only thing left that can be wrong.
    testing_support::HttpsServer misnamed({"mail.example"});
    misnamed.respond("/page", 200, "OK", "secret page");
    struct row {
        const char* name;
        // The request is built by a function, so each row can choose its own server, trust and
        // address.
        std::function<std::shared_ptr<Internet::HTTPRequest>()> request;
    };
    const row rows[] = {
        {"certificate not trusted", [this] { return open("GET", "/page", {}); }},
        {"certificate for another name",
         [&misnamed] {
             return Internet::open("Varnolt", {}, misnamed.caFile())
                 ->connect(misnamed.baseAddress(), {}, {})
                 ->openGet("/page");
         }},
        {"nobody listening",
         [] {
             return Internet::open("Varnolt", {}, {})->connect("https://127.0.0.1:1/", {}, {})->openGet("/");
         }},
    };
    for (const row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto request = row.request();
        try {
            request->send();
            ADD_FAILURE() << "sent without an error";
        } catch (const Internet::exception& error) {
            EXPECT_NE(error.code(), 0);
            EXPECT_NE(std::string(error.what()), "");
        }
        // The servers would have answered "secret page", so an empty body shows that nothing was
        // handed over from a peer that failed the check.
        EXPECT_EQ(request->readBody(), "");
    }
}

// Every answer is read only as far as its limit: headers and body count, a longer one is a failure.
TEST_F(HTTPRequestTest, AnAnswerLongerThanItsLimitFailsAndIsNotKept) {
    server.respond("/exact", 200, "OK", std::string(1000, 'a'));
    const auto fits = open("GET", "/exact", server.caFile());
    // The limit counts the headers too, so a body of 1000 bytes needs some room above 1000.
    fits->limitAnswer(2000);
    fits->send();
    EXPECT_EQ(fits->readBody().size(), 1000u);

    const auto tooLong = open("GET", "/exact", server.caFile());
    // 900 bytes are fewer than the body alone, so this fails however short the headers are. What
    // was read before the failure may stay, but not beyond the limit.
    tooLong->limitAnswer(900);
    try {
        tooLong->send();
        FAIL() << "an answer past its limit was taken";
    } catch (const Internet::exception& error) {
        EXPECT_THAT(error.what(), HasSubstr("the answer is longer than 900 bytes"));
    }
    EXPECT_LE(tooLong->readBody().size(), 900u);
}

TEST(HTTPRequestEndlessTest, AnEndlessAnswerEndsAtTheDefaultLimit) {
    testing_support::HostilePeer peer(testing_support::HostilePeer::behaviour::endlessHttp);
    const auto request =
        Internet::open("Varnolt", {})->connect(peer.address("http"), {}, {})->openGet("/stat/first_run");

    EXPECT_THROW(request->send(), Internet::exception);
    EXPECT_LE(request->readBody().size(), Internet::HTTPRequest::defaultAnswerLimit);
    // The request is still alive here, so the connection has to be closed by the failure itself
    // and not by the request's destruction.
    EXPECT_TRUE(testing_support::waitFor([&] { return peer.allClosed(); }));
}

// A stop ends a transfer that waits on a silent server, which no time-out would end soon.
TEST(HTTPRequestEndlessTest, AStopEndsATransferThatWaitsOnASilentServer) {
    testing_support::HostilePeer peer(testing_support::HostilePeer::behaviour::silent);
    const auto request = Internet::open("Varnolt", {})->connect(peer.address("http"), {}, {})->openGet("/");
    std::stop_source stop;
    // Waits for the connection before it asks for the stop, so that the stop meets a transfer
    // under way and not one that has yet to begin.
    std::thread stopper([&] {
        if (testing_support::waitFor([&] { return peer.connections() == 1; }))
            stop.request_stop();
    });

    try {
        request->send(stop.get_token());
        ADD_FAILURE() << "the silent server answered";
    } catch (const Internet::exception& error) {
        EXPECT_THAT(error.what(), HasSubstr("cancelled"));
    }
    // Both outcomes of the try block lead here. A thread destroyed without being joined would end
    // the whole test program.
    stopper.join();
    EXPECT_TRUE(testing_support::waitFor([&] { return peer.allClosed(); }));
}

TEST(InternetTest, AnAddressThatCannotBeSplitIsRefused) {
    // The exception comes from connect, before any request exists.
    EXPECT_THROW((void)Internet::open("Varnolt", {})->connect("no address", {}, {}), Internet::exception);
}

} // namespace
} // namespace web
