#include "plugin/MailboxWebAddress.h"

#include "core/IniProperties.h"
#include "core/NetworkKey.h"
#include "runtime/protection.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace skype {
namespace {

using core::MailProvider;

TEST(MailboxWebAddressTest, BaseAddressFollowsTheProviderAndTheAccountDomain) {
    const struct {
        const char* name;
        MailProvider provider;
        std::string user;
        std::string base;
    } rows[] = {
        {"gmail account", MailProvider::Gmail, "john.smith@gmail.com", "https://mail.google.com/mail/"},
        {"gmail's other domain", MailProvider::Gmail, "john@googlemail.com", "https://mail.google.com/mail/"},
        {"domain case does not matter", MailProvider::Gmail, "john@GMail.Com",
         "https://mail.google.com/mail/"},
        {"no domain", MailProvider::Gmail, "john.smith", "https://mail.google.com/mail/"},
        {"empty domain", MailProvider::GoogleApps, "john@", "https://mail.google.com/mail/"},
        {"hosted domain", MailProvider::GoogleApps, "john@example.com",
         "https://mail.google.com/a/example.com/"},
        {"hosted domain under gmail", MailProvider::Gmail, "john@Example.org",
         "https://mail.google.com/a/example.org/"},
        {"a domain cannot leave its path segment", MailProvider::GoogleApps, "john@evil.example/x#y",
         "https://mail.google.com/a/evil.example%2Fx%23y/"},
        {"yahoo", MailProvider::Yahoo, "john@yahoo.com", "https://mail.yahoo.com/"},
        {"aol", MailProvider::Aol, "john@aol.com", "https://mail.aol.com/"},
        {"custom server has no web mail", MailProvider::Custom, "john@example.com", ""},
        {"offline", MailProvider::Offline, "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MailboxWebAddress(row.provider, row.user).base(), row.base);
    }
}

TEST(MailboxWebAddressTest, ViewsAddTheirSearchOnlyForGmail) {
    const MailboxWebAddress gmail(MailProvider::Gmail, "john@gmail.com");
    EXPECT_EQ(gmail.allConversations(),
              "https://mail.google.com/mail/#search/label%3Askype-chats+OR+label%3Askype-calls");
    EXPECT_EQ(gmail.chats(), "https://mail.google.com/mail/#label/Skype+chats");
    EXPECT_EQ(gmail.calls(), "https://mail.google.com/mail/#label/Skype+calls");
    EXPECT_EQ(
        gmail.conversationsWith("bob.builder"),
        "https://mail.google.com/mail/#search/label%3Askype-chats+OR+label%3Askype-calls+from%3Abob.builder");
    EXPECT_EQ(gmail.conversationsWith("live:bob#1"),
              "https://mail.google.com/mail/#search/"
              "label%3Askype-chats+OR+label%3Askype-calls+from%3Alive%3Abob%231");

    const MailboxWebAddress hosted(MailProvider::GoogleApps, "john@example.com");
    EXPECT_EQ(hosted.chats(), "https://mail.google.com/a/example.com/");
    EXPECT_EQ(hosted.conversationsWith("bob"), "https://mail.google.com/a/example.com/");

    const MailboxWebAddress aol(MailProvider::Aol, "john@aol.com");
    EXPECT_EQ(aol.chats(), "https://mail.aol.com/");
    EXPECT_EQ(aol.allConversations(), "https://mail.aol.com/");
}

TEST(MailboxWebAddressTest, TheSettingsNameTheMailbox) {
    testing_support::temp_dir folder;
    const auto path = folder / "varnolt.ini";
    std::ofstream(path) << "[CONNECTION]\nmail_server=google_apps\n[LOGIN]\nuser=ann@example.net\n";
    core::IniProperties settings(core::skypeNetworkKey, path.string(), runtime::protection_key("testkey1"));
    EXPECT_EQ(MailboxWebAddress::of(settings).base(), "https://mail.google.com/a/example.net/");
}

} // namespace
} // namespace skype
