#include "web/GoogleContactApi.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/HttpsServer.h"
#include "web/ContactsUnavailable.h"
#include "web/InternetException.h"
#include "web/OAuth.h"

#include <gmock/gmock.h>

namespace web {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr const char* address = "anna@gmail.com";
constexpr const char* connectionsPath = "/v1/people/me/connections";
constexpr const char* connectionsTarget =
    "/v1/people/me/connections?personFields=names,emailAddresses&pageSize=1000";
constexpr const char* otherContactsPath = "/v1/otherContacts";
constexpr const char* otherContactsTarget = "/v1/otherContacts?readMask=names,emailAddresses&pageSize=1000";
constexpr const char* accessToken = "ya29.people-Tok";
constexpr const char* refreshToken = "1/people-refresh";
constexpr const char* refusedText = "Varnolt may not read your contacts: sign in again and allow it";

const core::LoginData browserLogin{"anna", "p&ss", true, accessToken, refreshToken};

// A person as the People API writes one: resource name, names and addresses, each with its metadata.
std::string person(const std::string& name, const std::vector<std::string>& emails) {
    std::string text = R"({"resourceName": "people/c1", "etag": "%EgUBAi43PRoEAQIFByIMSk1pQ2RPZ2E=")";
    if (!name.empty())
        text += R"(, "names": [{"metadata": {"primary": true}, "displayName": ")" + name +
                R"(", "givenName": "x"}])";
    if (!emails.empty()) {
        text += R"(, "emailAddresses": [)";
        for (size_t i = 0; i < emails.size(); ++i)
            text += (i ? ", " : "") + std::string(R"({"metadata": {"primary": false}, "value": ")") +
                    emails[i] + R"(", "type": "home"})";
        text += "]";
    }
    return text + "}";
}

std::string page(const char* list, const std::vector<std::string>& people,
                 const std::string& nextPageToken = {}) {
    std::string text = "{\"" + std::string(list) + "\": [";
    for (size_t i = 0; i < people.size(); ++i)
        text += (i ? ", " : "") + people[i];
    text += "]";
    if (!nextPageToken.empty())
        text += R"(, "nextPageToken": ")" + nextPageToken + "\"";
    return text + R"(, "totalPeople": 3, "totalItems": 3})";
}

google_contact_options optionsFor(const testing_support::HttpsServer& server) {
    google_contact_options options;
    options.contactsHost = server.baseAddress();
    options.clientLoginAddress = server.baseAddress() + "accounts/ClientLogin";
    options.caFile = server.caFile();
    options.people.host = server.baseAddress();
    return options;
}

std::vector<std::string> targets(const testing_support::HttpsServer& server) {
    std::vector<std::string> sent;
    for (const auto& request : server.requests())
        sent.push_back(request.target);
    return sent;
}

std::vector<std::string> bearers(const testing_support::HttpsServer& server) {
    std::vector<std::string> sent;
    for (const auto& request : server.requests())
        sent.push_back(request.headers.at("Authorization"));
    return sent;
}

std::vector<std::string> load(GoogleContactApi& api, const core::LoginData& login = browserLogin) {
    const std::stop_token cancel;
    api.login(login, address);
    api.loadContacts(cancel);
    return api.contacts();
}

TEST(PeopleApiReaderTest, SavedAndWrittenToContactsAreReadPageByPageOneSortedEntryPerAddress) {
    testing_support::HttpsServer server;
    server.respond(connectionsTarget, 200, "OK",
                   page("connections",
                        {person("Zoë Ångström", {"zoe@example.se"}),
                         person("bob Builder", {"bob@work.example", "bob@home.example"}),
                         person("Nobody Reachable", {})},
                        "page/2+=="));
    server.respond(
        std::string(connectionsTarget) + "&pageToken=page%2F2%2B%3D%3D", 200, "OK",
        page("connections", {person("", {"carl@example.com"}), person("Ann", {"ann@example.com"})}));
    server.respond(
        otherContactsTarget, 200, "OK",
        page("otherContacts", {person("Ann", {"ann@example.com"}), person("", {"Carl@Example.com"}),
                               person("", {"dora@example.com"}), person("Dora", {"dora@example.com"}),
                               person("Émile", {"emile@example.fr"})}));
    testing_support::CapturedLog log;
    GoogleContactApi api(optionsFor(server));

    EXPECT_THAT(load(api),
                ElementsAre("Ann <ann@example.com>", "bob Builder <bob@home.example>",
                            "bob Builder <bob@work.example>", "carl@example.com", "Dora <dora@example.com>",
                            "Zoë Ångström <zoe@example.se>", "Émile <emile@example.fr>"));
    EXPECT_THAT(targets(server), ElementsAre(connectionsTarget,
                                             std::string(connectionsTarget) + "&pageToken=page%2F2%2B%3D%3D",
                                             otherContactsTarget));
    for (const std::string& bearer : bearers(server))
        EXPECT_EQ(bearer, std::string("Bearer ") + accessToken);
    EXPECT_EQ(log.countMentioning(accessToken), 0);
}

TEST(PeopleApiReaderTest, AnAnswerOfTheWrongShapeListsWhatItCanAndUnreadableJsonIsAClearError) {
    const struct {
        const char* name;
        std::string body;
        std::vector<std::string> contacts;
        const char* error;
    } rows[] = {
        {"not JSON", "<html>", {}, "PeopleApiReader: JSON parse error"},
        {"not an object", "[1, 2]", {}, "PeopleApiReader: JSON parse error"},
        {"no list at all", "{}", {}, nullptr},
        {"members of other types",
         R"({"connections": [7, {"names": "Ann", "emailAddresses": [{"value": 3}, "x", {"value": "ann@example.com"}]},
             {"names": [{"displayName": ["Bo"]}, {"displayName": "Bo"}], "emailAddresses": [{"value": "bo@example.com"}]}],
             "nextPageToken": 12})",
         {"ann@example.com", "Bo <bo@example.com>"},
         nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        testing_support::HttpsServer server;
        server.respond(connectionsPath, 200, "OK", row.body);
        server.respond(otherContactsPath, 200, "OK", "{}");
        GoogleContactApi api(optionsFor(server));
        try {
            EXPECT_EQ(load(api), row.contacts);
            EXPECT_EQ(row.error, nullptr);
        } catch (const runtime::pruntime_error& failure) {
            ASSERT_NE(row.error, nullptr) << failure.what();
            EXPECT_STREQ(failure.what(), row.error);
        }
    }
}

TEST(PeopleApiReaderTest, ARefusedAccessTokenIsRenewedOnceThroughTheRefreshTokenAndTheRequestSentAgain) {
    const struct {
        const char* name;
        bool renews;
        bool acceptedAfterwards;
        std::vector<std::string> bearers;
        std::vector<std::string> contacts;
        int failure;
    } rows[] = {
        {"accepted after renewal",
         true,
         true,
         {"Bearer ya29.people-Tok", "Bearer ya29.renewed", "Bearer ya29.renewed"},
         {"Ann <ann@example.com>"},
         0},
        {"refused again", true, false, {"Bearer ya29.people-Tok", "Bearer ya29.renewed"}, {}, 401},
        {"no new token", false, false, {"Bearer ya29.people-Tok"}, {}, 401},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        testing_support::HttpsServer server;
        server.respond(connectionsPath, 401, "Unauthorized",
                       R"({"error": {"code": 401, "status": "UNAUTHENTICATED"}})");
        server.respond(otherContactsPath, 200, "OK", "{}");
        google_contact_options options = optionsFor(server);
        std::vector<std::string> renewedWith;
        options.people.renewAccessToken = [&](const core::LoginData& login) -> std::optional<std::string> {
            renewedWith.push_back(login.refreshToken);
            if (row.acceptedAfterwards)
                server.respond(connectionsPath, 200, "OK",
                               page("connections", {person("Ann", {"ann@example.com"})}));
            return row.renews ? std::optional<std::string>("ya29.renewed") : std::nullopt;
        };
        GoogleContactApi api(options);
        try {
            EXPECT_EQ(load(api), row.contacts);
            EXPECT_EQ(row.failure, 0);
        } catch (const Internet::exception& failure) {
            EXPECT_EQ(failure.code(), row.failure);
        }
        EXPECT_THAT(renewedWith, ElementsAre(refreshToken));
        EXPECT_EQ(bearers(server), row.bearers);
    }
}

TEST(PeopleApiReaderTest, TheRenewalGoesToTheTokenEndpointWithTheRefreshToken) {
    testing_support::HttpsServer server;
    server.respond(connectionsPath, 401, "Unauthorized", "{}");
    server.respond("/oauth2/v3/token", 200, "OK", R"({"access_token": "ya29.fresh", "expires_in": 3599})");
    OAuthSettings settings;
    settings.tokenHost = server.baseAddress();
    settings.caFile = server.caFile();
    google_contact_options options = optionsFor(server);
    options.people.renewAccessToken = [&](const core::LoginData& login) -> std::optional<std::string> {
        std::string fresh = OAuth(settings).refreshAccessToken(login.refreshToken);
        server.respond(connectionsPath, 200, "OK", "{}");
        server.respond(otherContactsPath, 200, "OK", "{}");
        return fresh;
    };
    GoogleContactApi api(options);

    EXPECT_THAT(load(api), IsEmpty());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4U);
    EXPECT_THAT(requests[1].body,
                testing::StartsWith("grant_type=refresh_token&refresh_token=1/people-refresh&"));
    EXPECT_EQ(requests[2].headers.at("Authorization"), "Bearer ya29.fresh");
}

TEST(PeopleApiReaderTest, ARefusedScopeTellsTheUserToSignInAgain) {
    for (const char* refusedPath : {connectionsPath, otherContactsPath}) {
        SCOPED_TRACE(refusedPath);
        testing_support::HttpsServer server;
        server.respond(connectionsPath, 200, "OK", page("connections", {person("Ann", {"ann@example.com"})}));
        server.respond(otherContactsPath, 200, "OK", "{}");
        server.respond(
            refusedPath, 403, "Forbidden",
            R"({"error": {"code": 403, "message": "Request had insufficient authentication scopes.",
                           "status": "PERMISSION_DENIED"}})");
        GoogleContactApi api(optionsFor(server));
        try {
            load(api);
            ADD_FAILURE() << "the contacts were read";
        } catch (const ContactsUnavailable& failure) {
            EXPECT_STREQ(failure.what(), refusedText);
        }
        EXPECT_THAT(api.contacts(), IsEmpty());
    }
}

TEST(PeopleApiReaderTest, ALoginWithoutBrowserSignInIsToldThatContactsNeedIt) {
    testing_support::HttpsServer server;
    GoogleContactApi api(optionsFor(server));
    const std::stop_token cancel;

    try {
        api.login({"anna", "p&ss", false, {}, {}}, address);
        ADD_FAILURE() << "signed in";
    } catch (const ContactsUnavailable& failure) {
        EXPECT_THAT(failure.what(), testing::StartsWith("Contacts need the browser sign-in"));
    }
    EXPECT_THROW(api.loadContacts(cancel), runtime::pruntime_error);
    EXPECT_THAT(server.requests(), IsEmpty()) << "the password is never sent";
}

TEST(PeopleApiReaderTest, PagingEndsAtThePageCapOfEachList) {
    testing_support::HttpsServer server;
    // Every page names a next one: only the cap ends the reading.
    server.respond(connectionsPath, 200, "OK",
                   page("connections", {person("Ann", {"ann@example.com"})}, "again"));
    server.respond(otherContactsPath, 200, "OK",
                   page("otherContacts", {person("Bo", {"bo@example.com"})}, "again"));
    google_contact_options options = optionsFor(server);
    options.people.maxPages = 3;
    testing_support::CapturedLog log;
    GoogleContactApi api(options);

    EXPECT_THAT(load(api), ElementsAre("Ann <ann@example.com>", "Bo <bo@example.com>"));
    EXPECT_EQ(server.requests().size(), 6U);
    EXPECT_TRUE(log.contains("W PeopleApiReader: connections has more than 3 pages"));
    EXPECT_TRUE(log.contains("W PeopleApiReader: otherContacts has more than 3 pages"));
}

// The picker stops the download when the user cancels; nothing more goes out, not even the retry.
TEST(PeopleApiReaderTest, CancelWhileAPageIsReadEndsItsTransferAndSendsNothingMore) {
    testing_support::HttpsServer server;
    server.respond(connectionsPath, 401, "Unauthorized", "{}");
    server.respond(otherContactsPath, 200, "OK", "{}");
    std::stop_source cancel;
    google_contact_options options = optionsFor(server);
    // The renewal happens within the first page's reading: the user cancels meanwhile.
    options.people.renewAccessToken = [&](const core::LoginData&) -> std::optional<std::string> {
        cancel.request_stop();
        server.respond(connectionsPath, 200, "OK",
                       page("connections", {person("Ann", {"ann@example.com"})}, "next"));
        return "ya29.renewed";
    };
    GoogleContactApi api(options);
    api.login(browserLogin, address);

    EXPECT_THROW(api.loadContacts(cancel.get_token()), Internet::exception);
    EXPECT_THAT(api.contacts(), IsEmpty());
    EXPECT_EQ(server.requests().size(), 1U) << "the page in hand only";
}

TEST(PeopleApiReaderTest, APageLargerThanTheAnswerLimitIsAClearError) {
    testing_support::HttpsServer server;
    server.respond(connectionsPath, 200, "OK",
                   page("connections", {person(std::string(5 * 1024 * 1024, 'n'), {"a@example.com"})}));
    GoogleContactApi api(optionsFor(server));

    try {
        load(api);
        ADD_FAILURE() << "the page was read";
    } catch (const Internet::exception& failure) {
        EXPECT_THAT(failure.what(), testing::HasSubstr("the answer is longer than"));
    }
}

} // namespace
} // namespace web
