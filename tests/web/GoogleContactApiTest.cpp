/*
 * Runs the contact reader against a scripted local HTTPS server and compares the contacts, the
 * requests that arrived, the errors and the log. Small builders write RSS pages and the matching
 * expected texts from the same number range, so a paging case is described by numbers alone. Most
 * tests script the answers first, then call login and then loadContacts, because the load depends
 * on what the login left in the object. A login with a token goes straight to the feed with a
 * Bearer header, while one with only a password first posts to ClientLogin. The failure cases
 * check message texts, and where it matters also how many requests were sent.
 */
#include "web/GoogleContactApi.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/HostilePeer.h"
#include "tests/support/HttpsServer.h"
#include "web/InternetException.h"

#include <gmock/gmock.h>

namespace web {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

constexpr const char* address = "anna@gmail.com";
constexpr const char* feedPath = "/m8/feeds/contacts/anna@gmail.com/thin";
constexpr const char* accessToken = "ya29.contacts-Tok";
// The blank, "&" and "=" all have a meaning in a form body, so an unencoded password would break
// the ClientLogin request apart. The expected encoding is p%26ss%20word%3D1.
constexpr const char* password = "p&ss word=1";
constexpr const char* clientLoginToken = "DQAAAH-login-Tok";

// An empty email leaves the gd:email element out altogether, which is how a contact without an
// address is made. Both values go into the XML unescaped, so callers must pass text without markup
// characters or single quotes.
std::string item(const std::string& title, const std::string& email) {
    std::string text = "<item><title>" + title + "</title>";
    if (!email.empty())
        text += "<gd:email rel='http://schemas.google.com/g/2005#other' address='" + email + "'/>";
    return text + "</item>";
}

// The three paging numbers are written as given and are not derived from the items. Tests use this
// to announce more contacts than a page holds, a page size of 0 or a start index that stands
// still.
std::string feed(int total, int start, int perPage, const std::string& items) {
    return "<?xml version='1.0' encoding='UTF-8'?><rss "
           "xmlns:gd='http://schemas.google.com/g/2005' version='2.0'><channel><title>Contacts</title>"
           "<openSearch:totalResults>" +
           std::to_string(total) + "</openSearch:totalResults><openSearch:startIndex>" +
           std::to_string(start) + "</openSearch:startIndex><openSearch:itemsPerPage>" +
           std::to_string(perPage) + "</openSearch:itemsPerPage>" + items + "</channel></rss>";
}

// Contacts number first to last, "Person n <pn@example.com>".
std::string items(int first, int last) {
    // Both ends are included, so items(51, 60) gives ten contacts.
    std::string text;
    for (int n = first; n <= last; ++n)
        text += item("Person " + std::to_string(n), "p" + std::to_string(n) + "@example.com");
    return text;
}

std::vector<std::string> displayTexts(int first, int last) {
    std::vector<std::string> texts;
    for (int n = first; n <= last; ++n)
        texts.push_back("Person " + std::to_string(n) + " <p" + std::to_string(n) + "@example.com>");
    return texts;
}

// The base address already ends in a slash, so the login path is appended without one. Choosing
// the feed explicitly keeps these tests on the RSS reader whatever the default of the option is.
google_contact_options optionsFor(const testing_support::HttpsServer& server) {
    google_contact_options options;
    options.contactsHost = server.baseAddress();
    options.clientLoginAddress = server.baseAddress() + "accounts/ClientLogin";
    options.caFile = server.caFile();
    options.api = google_contact_options::Api::feed;
    return options;
}

// The two logins differ in the flag and the tokens. This one keeps a password as well, so that a
// test can notice if it were sent or logged although a token is there.
const core::LoginData browserLogin{"anna", password, true, accessToken, "1/refresh"};
const core::LoginData passwordLogin{"anna", password, false, {}, {}};

// Checks all three secrets whichever login was used. The log must have been capturing before login
// is called, or lines written during the sign-in would be missed.
void expectNoSecretIn(const testing_support::CapturedLog& log) {
    for (const char* secret : {accessToken, password, clientLoginToken})
        EXPECT_EQ(log.countMentioning(secret), 0) << secret;
}

TEST(GoogleContactApiTest, TheFeedIsReadPageByPageWithTheBearerToken) {
    struct page {
        std::string query;
        std::string body;
    };
    struct row {
        const char* name;
        std::vector<page> pages;
        std::vector<std::string> contacts;
    };
    // With 60 contacts at 25 a page the requests start at 1, 26 and 51. The last page holds only
    // ten, and the next start, 76, lies past the total, so no fourth request may follow. The empty
    // feed still costs one request, since the total is known only from its answer.
    const row rows[] = {
        {"60 contacts at 25 a page",
         {{"?alt=rss", feed(60, 1, 25, items(1, 25))},
          {"?alt=rss&start-index=26", feed(60, 26, 25, items(26, 50))},
          {"?alt=rss&start-index=51", feed(60, 51, 25, items(51, 60))}},
         displayTexts(1, 60)},
        {"no contacts", {{"?alt=rss", feed(0, 1, 25, "")}}, {}},
    };
    for (const row& row : rows) {
        SCOPED_TRACE(row.name);
        testing_support::HttpsServer server;
        std::vector<std::string> targets;
        for (const page& page : row.pages) {
            // Each page is scripted under its full query, so a wrong start index does not get the
            // page meant for another one.
            server.respond(feedPath + page.query, 200, "OK", page.body);
            targets.push_back(feedPath + page.query);
        }
        testing_support::CapturedLog log;
        GoogleContactApi api(optionsFor(server));
        const std::stop_token cancel;

        api.login(browserLogin, address);
        api.loadContacts(cancel);

        EXPECT_THAT(api.contacts(), ElementsAreArray(row.contacts));
        // The whole list of targets is compared, in order. A repeated page, a page too many or a
        // ClientLogin request before the feed would each make it differ.
        std::vector<std::string> sent;
        for (const auto& request : server.requests()) {
            sent.push_back(request.target);
            EXPECT_EQ(request.headers.at("Authorization"), std::string("Bearer ") + accessToken);
            EXPECT_EQ(request.headers.at("Content-type"), "application/atom+xml");
        }
        EXPECT_EQ(sent, targets) << "the password is never sent";
        expectNoSecretIn(log);
    }
}

TEST(GoogleContactApiTest, ItemsGiveNameAndAddressAndOnlyAMissingItemIsLogged) {
    testing_support::HttpsServer server;
    // The path is scripted without a query and still answers the request that carries "?alt=rss".
    // The header announces four contacts but only three items follow, so exactly one is missing.
    server.respond(
        feedPath, 200, "OK",
        feed(4, 1, 25,
             item("Bob Stone", "bob@example.com") + item("", "nameless@example.com") + item("No Mail", "")));
    testing_support::CapturedLog log;
    GoogleContactApi api(optionsFor(server));
    const std::stop_token cancel;

    api.login(browserLogin, address);
    api.loadContacts(cancel);

    // A contact without a name is shown as the bare address, without angle brackets. One without
    // an address is left out silently, so the single log line stands for the fourth item alone.
    EXPECT_THAT(api.contacts(), ElementsAre("Bob Stone <bob@example.com>", "nameless@example.com"));
    EXPECT_THAT(log.lines(), ElementsAre("E GoogleContactApi: item parse error"));
}

TEST(GoogleContactApiTest, AFeedThatCannotBeReadIsAClearError) {
    struct row {
        const char* name;
        int status;
        std::string body;
        std::string message;
    };
    // The second and third rows are well-formed XML with unusable paging values: a start index and
    // page size that are absent, and a page size of 0, with which the next start index would be
    // the same as the last. The refused token shows that the message is the reason phrase of the
    // status line and not the body "Token invalid".
    const row rows[] = {
        {"not XML", 200, "<rss><channel>", "GoogleContactApi: XML parse error"},
        {"no paging values", 200,
         "<rss><channel><openSearch:totalResults>3</openSearch:totalResults></channel></rss>",
         "GoogleContactApi: header parse error"},
        {"no page size", 200, feed(60, 1, 0, ""), "GoogleContactApi: header parse error"},
        {"token refused", 401, "Token invalid", "Unauthorized"},
    };
    for (const row& row : rows) {
        SCOPED_TRACE(row.name);
        testing_support::HttpsServer server;
        // The reason "Unauthorized" goes out with status 200 too, where it must have no effect.
        // Only the 401 row expects it as the message.
        server.respond(feedPath, row.status, "Unauthorized", row.body);
        GoogleContactApi api(optionsFor(server));
        const std::stop_token cancel;
        api.login(browserLogin, address);
        try {
            api.loadContacts(cancel);
            ADD_FAILURE() << "no exception";
        } catch (const std::exception& failure) {
            EXPECT_EQ(failure.what(), row.message);
        }
    }
}

TEST(GoogleContactApiTest, AClientLoginAddressWithoutPathSignsNobodyIn) {
    // The login address has a host but no path. login is expected to return normally, and the
    // failure shows only when the contacts are loaded. Nothing is scripted here, so an attempt to
    // connect would end in a different message.
    google_contact_options options;
    options.contactsHost = "https://127.0.0.1:1/";
    options.clientLoginAddress = "https://host";
    options.api = google_contact_options::Api::feed;
    GoogleContactApi api(options);
    const std::stop_token cancel;

    api.login(passwordLogin, address);

    try {
        api.loadContacts(cancel);
        ADD_FAILURE() << "no exception";
    } catch (const runtime::pruntime_error& failure) {
        EXPECT_STREQ(failure.what(), "GoogleContactApi: not logged in");
    }
}

TEST(GoogleContactApiTest, ClientLoginFollowsEachOtherRealmOnceAndSignsTheFeedRequests) {
    struct row {
        const char* name;
        std::string accountsChallenge; // of the first ClientLogin's 403; empty: it answers 200
        std::string hostedChallenge;   // of the realm's 403; empty: it answers 200
        std::vector<std::string> targets;
        std::string error; // empty: the contacts are read
    };
    // One server for all rows: the realms name its address.
    testing_support::HttpsServer server;
    const std::string base = server.baseAddress();
    // The two challenges differ in realm and service. toAccounts repeats the address and the
    // service "cp" of the first request, so following it would only ask the same question again.
    const std::string toHosted = "GoogleLogin realm=\"" + base + "hosted/ClientLogin\", service=\"cp2\"";
    const std::string toAccounts = "GoogleLogin realm=\"" + base + "accounts/ClientLogin\", service=\"cp\"";
    const std::string feedTarget = std::string(feedPath) + "?alt=rss";
    // In the last row accounts names hosted, hosted names accounts, and accounts names hosted once
    // more. That realm has been tried by then, so the sign-in ends with the third request instead
    // of circling.
    const row rows[] = {
        {"accepted at once", "", "", {"/accounts/ClientLogin", feedTarget}, ""},
        {"other realm followed",
         toHosted,
         "",
         {"/accounts/ClientLogin", "/hosted/ClientLogin", feedTarget},
         ""},
        {"same realm and service again", toAccounts, "", {"/accounts/ClientLogin"}, "Forbidden"},
        {"realms naming each other",
         toHosted,
         toAccounts,
         {"/accounts/ClientLogin", "/hosted/ClientLogin", "/accounts/ClientLogin"},
         "Forbidden"},
    };
    const std::string answer = "SID=sid-1\nLSID=lsid-2\nAuth=" + std::string(clientLoginToken) + "\n";
    for (const row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both paths are scripted anew for each row, because the server is shared and would
        // otherwise still give the answers of the row before.
        for (const auto& [path, challenge] : {std::pair{"/accounts/ClientLogin", row.accountsChallenge},
                                              {"/hosted/ClientLogin", row.hostedChallenge}})
            if (challenge.empty())
                server.respond(path, 200, "OK", answer);
            else
                server.respond(path, 403, "Forbidden", "Error=BadAuthentication\n",
                               {"WWW-Authenticate: " + challenge});
        server.respond(feedPath, 200, "OK", feed(1, 1, 25, item("Bob", "bob@example.com")));
        // The server keeps the requests of earlier rows, so this row's own begin at this index.
        const size_t before = server.requests().size();
        testing_support::CapturedLog log;
        GoogleContactApi api(optionsFor(server));
        const std::stop_token cancel;

        try {
            api.login(passwordLogin, address);
            api.loadContacts(cancel);
            // Reached only without an exception. A row that expects an error fails here, since its
            // text is not empty.
            EXPECT_EQ(row.error, "");
            EXPECT_THAT(api.contacts(), ElementsAre("Bob <bob@example.com>"));
        } catch (const Internet::exception& failure) {
            EXPECT_EQ(failure.what(), row.error);
            EXPECT_EQ(failure.code(), 403);
        }

        const auto requests = server.requests();
        std::vector<std::string> targets;
        for (size_t i = before; i < requests.size(); ++i)
            targets.push_back(requests[i].target);
        EXPECT_EQ(targets, row.targets);
        // The first request asks for service "cp" in every row. A service named by a challenge can
        // matter only for the requests after it.
        EXPECT_EQ(requests[before].body,
                  "accountType=HOSTED_OR_GOOGLE&Email=anna%40gmail.com&Passwd=p%26ss%20word%3D1"
                  "&service=cp&source=norvane-varnolt-2.4.3");
        // On success the feed request is the last one. Its header must carry the value of the Auth
        // line, not that of SID or LSID.
        if (row.error.empty()) {
            EXPECT_EQ(requests.back().headers.at("Authorization"),
                      std::string("GoogleLogin auth=") + clientLoginToken);
        }
        expectNoSecretIn(log);
    }
}

// The realm comes from the answer; the password may only follow it over HTTPS to the provider's hosts.
TEST(GoogleContactApiTest, ARealmElsewhereThanTheProvidersHostsOverHttpsGetsNoPassword) {
    testing_support::HttpsServer server;
    testing_support::HostilePeer plain(testing_support::HostilePeer::behaviour::silent);
    // Takes the port and the closing slash from the base address and puts the name localhost
    // before them. The realm then leads to the same server under a host name that was not
    // configured.
    const std::string sameHostOtherName =
        "https://localhost:" + server.baseAddress().substr(server.baseAddress().rfind(':') + 1);
    struct row {
        const char* name;
        std::string realm;
    };
    const row rows[] = {
        {"plain HTTP", plain.address("http") + "accounts/ClientLogin"},
        {"HTTPS to another host", sameHostOtherName + "hosted/ClientLogin"},
        {"no address at all", "elsewhere"},
    };
    // The hosted path would accept the login. A realm followed by mistake would therefore succeed
    // and reach the ADD_FAILURE below, and not be hidden behind some other error.
    server.respond("/hosted/ClientLogin", 200, "OK",
                   "SID=s\nLSID=l\nAuth=" + std::string(clientLoginToken) + "\n");
    for (const row& row : rows) {
        SCOPED_TRACE(row.name);
        server.respond("/accounts/ClientLogin", 403, "Forbidden", "Error=BadAuthentication\n",
                       {"WWW-Authenticate: GoogleLogin realm=\"" + row.realm + "\", service=\"cp2\""});
        const size_t before = server.requests().size();
        GoogleContactApi api(optionsFor(server));

        try {
            api.login(passwordLogin, address);
            ADD_FAILURE() << "the realm was followed";
        } catch (const Internet::exception& failure) {
            EXPECT_STREQ(failure.what(), "Forbidden");
            EXPECT_EQ(failure.code(), 403);
        }
        // Just the first ClientLogin request may have arrived. This covers the localhost row,
        // whose realm leads back to this same server.
        EXPECT_EQ(server.requests().size(), before + 1);
    }
    EXPECT_EQ(plain.connections(), 0);
}

// A feed that does not move on is read once per distinct page, not until Cancel.
TEST(GoogleContactApiTest, PagingStopsWhenAPageBringsNothingNewOrTheIndexStandsOrTooManyPagesCame) {
    struct page {
        std::string query;
        std::string body;
    };
    struct row {
        const char* name;
        std::vector<page> pages; // a page without a query answers every later request
        int maxPages;
        size_t requests;
        std::vector<std::string> contacts;
    };
    // In the first row the second request, for index 26, again gets a page that starts at 1. In
    // the second row the index moves to 26 but brings the same 25 contacts. Both must end after
    // two requests and keep each contact once. The limit of 1000 is far too high to be what stops
    // them.
    const row rows[] = {
        {"start index never advances", {{"", feed(60, 1, 25, items(1, 25))}}, 1000, 2, displayTexts(1, 25)},
        {"the same contacts under an advancing index",
         {{"?alt=rss", feed(60, 1, 25, items(1, 25))},
          {"?alt=rss&start-index=26", feed(60, 26, 25, items(1, 25))}},
         1000,
         2,
         displayTexts(1, 25)},
        {"page limit",
         {{"?alt=rss", feed(100, 1, 25, items(1, 25))},
          {"?alt=rss&start-index=26", feed(100, 26, 25, items(26, 50))},
          {"?alt=rss&start-index=51", feed(100, 51, 25, items(51, 75))}},
         2,
         2,
         displayTexts(1, 50)},
    };
    for (const row& row : rows) {
        SCOPED_TRACE(row.name);
        testing_support::HttpsServer server;
        for (const page& page : row.pages)
            server.respond(feedPath + page.query, 200, "OK", page.body);
        google_contact_options options = optionsFor(server);
        // With a limit of 2 the contacts 1 to 50 are kept and no error is raised. The third page
        // is scripted all the same, so a request past the limit would be answered and show up as
        // 75 contacts.
        options.maxPages = row.maxPages;
        GoogleContactApi api(options);
        const std::stop_token cancel;

        api.login(browserLogin, address);
        api.loadContacts(cancel);

        EXPECT_THAT(api.contacts(), ElementsAreArray(row.contacts));
        EXPECT_EQ(server.requests().size(), row.requests);
    }
}

TEST(GoogleContactApiTest, APageLargerThanAnyFeedPageIsAClearError) {
    testing_support::HttpsServer server;
    // The page is valid and holds one contact whose name alone takes 5 MiB, so its size is the one
    // reason to refuse it. Nothing of it may remain in the contacts.
    server.respond(feedPath, 200, "OK",
                   feed(1, 1, 25, item(std::string(5 * 1024 * 1024, 'n'), "a@example.com")));
    GoogleContactApi api(optionsFor(server));
    const std::stop_token cancel;
    api.login(browserLogin, address);

    try {
        api.loadContacts(cancel);
        ADD_FAILURE() << "the page was read";
    } catch (const Internet::exception& failure) {
        EXPECT_THAT(failure.what(), testing::HasSubstr("the answer is longer than"));
    }
    EXPECT_THAT(api.contacts(), IsEmpty());
}

} // namespace
} // namespace web
