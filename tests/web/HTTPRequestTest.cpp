#include "web/HTTPRequest.h"

#include "web/HTTPConnection.h"
#include "web/InternetException.h"

#include "tests/support/HttpsServer.h"

#include <gmock/gmock.h>

namespace web {
namespace {

using testing::HasSubstr;

class HTTPRequestTest : public testing::Test {
protected:
    [[nodiscard]] std::shared_ptr<Internet::HTTPRequest>
    open(const std::string& verb, const std::string& path, const std::filesystem::path& caFile) const {
        const auto connection = Internet::open("Varnolt", {}, caFile)->connect(server.baseAddress(), {}, {});
        return verb == "POST" ? connection->openPost(path) : connection->openGet(path);
    }

    testing_support::HttpsServer server;
};

TEST_F(HTTPRequestTest, SendsTheRequestAsScriptedAndReadsTheWholeAnswer) {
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
        EXPECT_EQ(request->headerValue("content-type"), "text/html; charset=utf-8");
        EXPECT_EQ(request->headerValue("X-Absent"), "");
        EXPECT_EQ(request->readBody(), "<p>answer</p>");
        const auto received = server.requests().back();
        EXPECT_EQ(received.method, row.verb);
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
    testing_support::HttpsServer misnamed({"mail.example"});
    misnamed.respond("/page", 200, "OK", "secret page");
    struct row {
        const char* name;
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
        EXPECT_EQ(request->readBody(), "");
    }
}

TEST(InternetTest, AnAddressThatCannotBeSplitIsRefused) {
    EXPECT_THROW((void)Internet::open("Varnolt", {})->connect("no address", {}, {}), Internet::exception);
}

} // namespace
} // namespace web
