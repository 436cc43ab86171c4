#include "web/OAuthSettings.h"

#include "core/IniProperties.h"
#include "tests/support/temp_dir.h"
#include "web/GoogleContactApi.h"

#include <gtest/gtest.h>

#include <fstream>

namespace web {
namespace {

const runtime::protection_key testKey("12345678");

TEST(OAuthSettingsTest, EmptySettingsGiveGmailsValuesAndTheLoopbackFlow) {
    testing_support::temp_dir folder;
    std::ofstream(folder / "varnolt.ini") << "[CONNECTION]\noauth_flow=\n";
    core::IniProperties settings(5, (folder / "varnolt.ini").string(), testKey);

    const OAuthSettings read = readOAuthSettings(settings);
    const google_contact_options contacts = readGoogleContactOptions(settings);

    EXPECT_EQ(read.flow, OAuthSettings::Flow::loopback);
    EXPECT_EQ(read.authorizationHost, "https://accounts.google.com");
    EXPECT_EQ(read.tokenHost, "https://www.googleapis.com");
    EXPECT_EQ(read.scope, "https%3A%2F%2Fmail.google.com%2F"
                          "%20https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fcontacts.readonly"
                          "%20https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fcontacts.other.readonly");
    EXPECT_EQ(read.clientId, "52418093742-k7w3np0xq2hzc5rmy8tdj4fgb6sle9va.apps.googleusercontent.com");
    EXPECT_EQ(read.clientSecret, "Tr8kWq2NvXb7LmYc4GsPa9Hj");
    EXPECT_EQ(contacts.contactsHost, "https://www.google.com");
    EXPECT_EQ(contacts.clientLoginAddress, "https://www.google.com/accounts/ClientLogin");
    EXPECT_EQ(contacts.api, google_contact_options::Api::people);
    EXPECT_EQ(contacts.people.host, "https://people.googleapis.com");
}

TEST(OAuthSettingsTest, EachSettingReplacesItsDefault) {
    testing_support::temp_dir folder;
    std::ofstream(folder / "varnolt.ini")
        << "[CONNECTION]\noauth_flow=title\noauth_authorization_host=https://auth.example\n"
           "oauth_token_host=https://token.example\noauth_scope=mail\noauth_client_id=id-1\n"
           "oauth_client_secret=secret-2\ncontacts_host=https://contacts.example\n"
           "client_login_address=https://login.example/ClientLogin\nca_file=/etc/ca.pem\n"
           "contacts_api=feed\npeople_host=https://people.example\n";
    core::IniProperties settings(5, (folder / "varnolt.ini").string(), testKey);

    const OAuthSettings read = readOAuthSettings(settings);
    const google_contact_options contacts = readGoogleContactOptions(settings);

    EXPECT_EQ(read.flow, OAuthSettings::Flow::title);
    EXPECT_EQ(read.authorizationHost, "https://auth.example");
    EXPECT_EQ(read.tokenHost, "https://token.example");
    EXPECT_EQ(read.scope, "mail");
    EXPECT_EQ(read.clientId, "id-1");
    EXPECT_EQ(read.clientSecret, "secret-2");
    EXPECT_EQ(read.caFile, "/etc/ca.pem");
    EXPECT_EQ(contacts.contactsHost, "https://contacts.example");
    EXPECT_EQ(contacts.clientLoginAddress, "https://login.example/ClientLogin");
    EXPECT_EQ(contacts.caFile, "/etc/ca.pem");
    EXPECT_EQ(contacts.api, google_contact_options::Api::feed);
    EXPECT_EQ(contacts.people.host, "https://people.example");
}

TEST(OAuthSettingsTest, OnlyTheFeedChoosesTheContactsFeed) {
    for (const char* value : {"people", "", "Feed", "rss"}) {
        SCOPED_TRACE(value);
        testing_support::temp_dir folder;
        std::ofstream(folder / "varnolt.ini") << "[CONNECTION]\ncontacts_api=" << value << "\n";
        core::IniProperties settings(5, (folder / "varnolt.ini").string(), testKey);

        EXPECT_EQ(readGoogleContactOptions(settings).api, google_contact_options::Api::people);
    }
}

} // namespace
} // namespace web
