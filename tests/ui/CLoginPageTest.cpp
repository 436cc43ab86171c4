#include "ui/CLoginPage.h"

#include "skype/SkypeProperties.h"
#include "tests/support/DovecotServer.h"
#include "tests/support/StandInBrowser.h"
#include "tests/support/ini_value_on_disk.h"
#include "tests/ui/WizardRig.h"
#include "ui/CConnectDlg.h"
#include "ui/CCustomServerDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QToolTip>
#include <gmock/gmock.h>

#include <optional>

namespace ui {
namespace {

using core::MailProvider;
using testing::ElementsAre;
using ui_testing::processUntil;

TEST(CLoginPageValidationTest, TheUserNameMustFitTheProvider) {
    const struct {
        const char* name;
        MailProvider provider;
        const char* user;
        std::optional<const char*> error;
        const char* customAddress = "";
    } rows[] = {
        {"Gmail local part", MailProvider::Gmail, "john.smith", std::nullopt},
        {"Gmail primary domain", MailProvider::Gmail, "john@gmail.com", std::nullopt},
        {"Gmail alternative domain", MailProvider::Gmail, "john@googlemail.com", std::nullopt},
        {"Gmail other domain", MailProvider::Gmail, "john@example.com",
         "Invalid username format\nExample: john.smith"},
        {"Google Apps without @", MailProvider::GoogleApps, "john",
         "Invalid email address\nExample: john.smith@example.com"},
        {"Google Apps address", MailProvider::GoogleApps, "john@example.com", std::nullopt},
        {"custom plain login without an address", MailProvider::Custom, "saver",
         "This username is not an email address:\nplease enter your email address in the server settings "
         "(Edit...)"},
        {"custom plain login with an address", MailProvider::Custom, "saver", std::nullopt,
         "saver@example.org"},
        {"custom address as login", MailProvider::Custom, "saver@example.org", std::nullopt},
        {"empty", MailProvider::Yahoo, "", "This field cannot be empty"},
        {"offline needs no name", MailProvider::Offline, "", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto error = CLoginPage::validationError(row.provider, QString::fromUtf8(row.user),
                                                       QString::fromUtf8(row.customAddress));
        ASSERT_EQ(error.has_value(), row.error.has_value());
        if (error) {
            EXPECT_EQ(error->toStdString(), *row.error);
        }
    }
}

class CLoginPageTest : public ui_testing::WizardRig {
protected:
    static constexpr const char* user = "saver@example.com";
    static constexpr const char* password = "m4il-Secret";

    [[nodiscard]] skype::SkypeProperties& settings() const {
        return static_cast<skype::SkypeProperties&>(plugin->properties());
    }
    void choose(MailProvider provider) const {
        find<QComboBox>("mailServer").setCurrentIndex(static_cast<int>(provider));
    }
    // Points the custom provider at the test's Dovecot through the dialog, trusting its CA.
    void enterDovecotAccount(const std::string& typedPassword) {
        choose(MailProvider::Custom);
        ui_testing::whenShown<CCustomServerDlg>([&](CCustomServerDlg& dialog) {
            dialog.findChild<QLineEdit*>(QStringLiteral("imapAddress"))
                ->setText(QString::fromStdString(dovecot.host()));
            dialog.findChild<QSpinBox*>(QStringLiteral("imapPort"))->setValue(dovecot.imapsPort());
            dialog.findChild<QSpinBox*>(QStringLiteral("attachmentLimit"))->setValue(25);
            dialog.findChild<QLineEdit*>(QStringLiteral("caFile"))
                ->setText(QString::fromStdString(dovecot.caFile().string()));
            dialog.accept();
        });
        find<QPushButton>("editCustomServer").click();
        find<QLineEdit>("user").setText(QString::fromLatin1(user));
        find<QLineEdit>("password").setText(QString::fromStdString(typedPassword));
    }

    // On the first run the first page asks about usage pings; the login page comes two pages later.
    void openLoginPageAnsweringPings(bool pings) {
        openWizard(COptionsWizard::generalPage);
        find<QCheckBox>("usagePings").setChecked(pings);
        next();
        next();
        ASSERT_EQ(wizard->currentId(), COptionsWizard::loginPage);
    }
    // A ping and a registration sent now come after anything the test sent before: once they are in, what
    // is not there was never sent. The registrations that came before; the count of those that came since.
    size_t sendMarkers(size_t registeredBefore) {
        service.setPingsAllowed(true);
        service.navigate("stat/marker");
        service.registerUser("marker@example.com", false);
        const auto markerIn = [&] {
            const auto pinged = pings();
            const auto requested = https.requests();
            return std::find(pinged.begin(), pinged.end(), "stat/marker") != pinged.end() &&
                   requested.size() > registeredBefore &&
                   requested.back().target.find("marker") != std::string::npos;
        };
        EXPECT_TRUE(testing_support::waitFor(markerIn));
        return https.requests().size() - registeredBefore;
    }

    testing_support::DovecotServer dovecot;
};

TEST_F(CLoginPageTest, ALoginTheMailboxAndSkypeAcceptEndsOnTheStatusPage) {
    dovecot.addUser(user, password);
    addSkype();
    openLoginPageAnsweringPings(true);
    enterDovecotAccount(password);
    find<QCheckBox>("registerAddress").setChecked(true);
    next();
    ASSERT_TRUE(processUntil([&] { return wizard->currentId() == COptionsWizard::statusPage; }));
    EXPECT_EQ(plugin->getStatus().server.code, core::StatusCode::LoggedIn);

    skype::SkypeProperties stored(settingsPath.string());
    EXPECT_EQ(stored.getLogin().user, user);
    EXPECT_EQ(stored.getMailServer().provider, MailProvider::Custom);
    EXPECT_EQ(stored.getMailServer().recordingLimit, 26214399);
    EXPECT_EQ(stored.getCaFile(), dovecot.caFile());
    // The statistics child runs on its own; its line comes when it has.
    ASSERT_TRUE(testing_support::waitFor([&] { return pings().size() == 2; }));
    EXPECT_THAT(pings(), ElementsAre("stat/first_login_attempt", "stat/first_login_success"));
    ASSERT_TRUE(testing_support::waitFor([&] { return !https.requests().empty(); }));
    EXPECT_THAT(https.requests()[0].target,
                testing::StartsWith("/register?user=saver%40example.com&notify=1"));
}

// Without the user's yes nothing about them leaves the machine: "Notify me of Varnolt updates", ticked by
// default, is no consent to send the address.
TEST_F(CLoginPageTest, AFirstLoginSendsOnlyWhatTheUserAgreedTo) {
    const struct {
        const char* name;
        bool pings;
        std::vector<std::string> pinged;
    } rows[] = {
        {"nothing agreed", false, {"stat/marker"}},
        {"pings but not the address",
         true,
         {"stat/first_login_attempt", "stat/first_login_success", "stat/marker"}},
    };
    dovecot.addUser(user, password);
    size_t registered = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(settingsPath);
        std::filesystem::remove(pingsFile);
        addSkype();
        openLoginPageAnsweringPings(row.pings);
        EXPECT_FALSE(find<QCheckBox>("registerAddress").isChecked()) << "off until ticked";
        EXPECT_TRUE(find<QCheckBox>("notifyMe").isChecked());
        enterDovecotAccount(password);
        next();
        ASSERT_TRUE(processUntil([&] { return wizard->currentId() == COptionsWizard::statusPage; }));
        EXPECT_EQ(sendMarkers(registered), 1u) << "only the marker was registered";
        registered = https.requests().size();
        EXPECT_THAT(pings(), testing::UnorderedElementsAreArray(row.pinged));
        EXPECT_EQ(
            testing_support::iniValueOnDisk(settingsPath, "LOGIN", "register_address").value_or("false"),
            "false");
        closeWizard();
    }
}

// Dovecot, like most self-hosted servers, logs in with a plain name; the address the mail needs is asked
// for in the server's dialog and is the one the account is registered with.
TEST_F(CLoginPageTest, ACustomServerLogsInWithAPlainNameAndUsesTheAddressGiven) {
    dovecot.addUser("demo", password);
    addSkype();
    openWizard(COptionsWizard::loginPage);
    find<QCheckBox>("registerAddress").setChecked(true);
    choose(MailProvider::Custom);
    ui_testing::whenShown<CCustomServerDlg>([&](CCustomServerDlg& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("imapAddress"))
            ->setText(QString::fromStdString(dovecot.host()));
        dialog.findChild<QSpinBox*>(QStringLiteral("imapPort"))->setValue(dovecot.imapsPort());
        dialog.findChild<QLineEdit*>(QStringLiteral("caFile"))
            ->setText(QString::fromStdString(dovecot.caFile().string()));
        dialog.findChild<QLineEdit*>(QStringLiteral("mailAddress"))
            ->setText(QStringLiteral("demo@example.org"));
        dialog.accept();
    });
    find<QPushButton>("editCustomServer").click();
    find<QLineEdit>("user").setText(QStringLiteral("demo"));
    find<QLineEdit>("password").setText(QString::fromLatin1(password));
    next();
    ASSERT_TRUE(processUntil([&] { return wizard->currentId() == COptionsWizard::statusPage; }));
    skype::SkypeProperties stored(settingsPath.string());
    EXPECT_EQ(stored.getLogin().user, "demo");
    EXPECT_EQ(stored.getMailAddress(), "demo@example.org");
    ASSERT_TRUE(testing_support::waitFor([&] { return !https.requests().empty(); }));
    EXPECT_THAT(https.requests()[0].target, testing::StartsWith("/register?user=demo%40example.org&"));
}

TEST_F(CLoginPageTest, ARejectedPasswordShowsTheMailboxErrorAndStays) {
    dovecot.addUser(user, password);
    addSkype();
    openLoginPageAnsweringPings(true);
    enterDovecotAccount("wrong");
    std::optional<QString> shown;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    ui_testing::whenShown<QMessageBox>([&](QMessageBox& box) {
        shown = box.text();
        icon = box.icon();
        box.accept();
    });
    next();
    ASSERT_TRUE(processUntil([&] { return shown.has_value() && !QApplication::activeModalWidget(); }));
    EXPECT_FALSE(shown->isEmpty());
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(wizard->currentId(), COptionsWizard::loginPage);
    ASSERT_TRUE(testing_support::waitFor([&] { return pings().size() == 2; }));
    EXPECT_EQ(pings()[1].rfind("stat/first_login_failure?cause=", 0), 0u) << pings()[1];
}

// The mailbox account that works, stored before the wizard opens.
void storeWorkingAccount(const std::filesystem::path& settingsPath,
                         const testing_support::DovecotServer& dovecot, const char* user,
                         const char* password) {
    skype::SkypeProperties stored(settingsPath.string());
    core::MailServerData server = stored.getMailServerFor(MailProvider::Custom);
    server.provider = MailProvider::Custom;
    server.imapHost = dovecot.host();
    server.imapPort = dovecot.imapsPort();
    server.imapTls = true;
    stored.setMailServer(server);
    stored.setCaFile(dovecot.caFile());
    stored.setLogin({user, password, false, {}, {}});
}

// A refused test must not cost the user the account that works, unless they keep the new one on purpose.
TEST_F(CLoginPageTest, ARefusedLoginPutsTheWorkingSettingsBackUnlessTheUserKeepsTheNewOnes) {
    const struct {
        const char* name;
        bool keep;
        const char* storedPassword;
        int storedLimitMb;
        int pageAfter;
    } rows[] = {
        {"OK", false, password, 20, COptionsWizard::loginPage},
        {"kept anyway", true, "wrong", 30, COptionsWizard::statusPage},
    };
    dovecot.addUser(user, password);
    addSkype();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(settingsPath);
        storeWorkingAccount(settingsPath, dovecot, user, password);
        openWizard(COptionsWizard::loginPage);
        ASSERT_TRUE(plugin->start());
        ASSERT_TRUE(testing_support::waitFor(
            [&] { return plugin->getStatus().server.code == core::StatusCode::LoggedIn; }));
        ui_testing::whenShown<CCustomServerDlg>([&](CCustomServerDlg& dialog) {
            dialog.findChild<QSpinBox*>(QStringLiteral("attachmentLimit"))->setValue(30);
            dialog.accept();
        });
        find<QPushButton>("editCustomServer").click();
        find<QLineEdit>("password").setText(QStringLiteral("wrong"));
        bool warned = false;
        ui_testing::whenShown<QMessageBox>([&](QMessageBox& box) {
            warned = box.icon() == QMessageBox::Warning;
            if (row.keep)
                box.findChild<QPushButton*>(QStringLiteral("keepSettings"))->click();
            else
                box.button(QMessageBox::Ok)->click();
        });
        next();
        ASSERT_TRUE(processUntil([&] { return warned && wizard->currentId() == row.pageAfter; }));
        wizard->reject();
        if (!row.keep) {
            EXPECT_TRUE(processUntil([&] {
                return plugin->getStatus().server.code == core::StatusCode::LoggedIn;
            })) << "logged in again with the working account";
        }
        closeWizard();

        skype::SkypeProperties stored(settingsPath.string());
        EXPECT_EQ(stored.getLogin().password, row.storedPassword);
        EXPECT_EQ(stored.getMailServer().imapPort, dovecot.imapsPort());
        EXPECT_EQ(CCustomServerDlg::megabytesFromBytes(stored.getMailServer().recordingLimit),
                  row.storedLimitMb);
    }
}

// The answer is the user's until they change it: on disk at once, and shown again by the next start.
TEST_F(CLoginPageTest, TheAddressConsentIsStoredWithTheLoginAndShownAgain) {
    for (const bool ticked : {true, false}) {
        SCOPED_TRACE(ticked ? "ticked" : "cleared");
        addSkype();
        openWizard(COptionsWizard::loginPage);
        choose(MailProvider::Offline);
        find<QCheckBox>("registerAddress").setChecked(ticked);
        next();
        ASSERT_TRUE(processUntil([&] { return wizard->currentId() == COptionsWizard::offlineStatusPage; }));
        EXPECT_EQ(testing_support::iniValueOnDisk(settingsPath, "LOGIN", "register_address"),
                  ticked ? "true" : "false");
        closeWizard();
        openWizard(COptionsWizard::loginPage);
        EXPECT_EQ(find<QCheckBox>("registerAddress").isChecked(), ticked);
        closeWizard();
    }
}

TEST_F(CLoginPageTest, OfflineSkipsTheMailboxAndEndsOnTheOfflineStatusPage) {
    addSkype();
    openWizard(COptionsWizard::loginPage);
    choose(MailProvider::Offline);
    bool mailboxWaited = false;
    auto* poll = new QTimer(wizard.get());
    QObject::connect(poll, &QTimer::timeout, [&mailboxWaited] {
        auto* dialog = qobject_cast<CConnectDlg*>(QApplication::activeModalWidget());
        if (dialog && dialog->findChild<QLabel*>(QStringLiteral("text"))->text().contains(u"Mail Server"))
            mailboxWaited = true;
    });
    poll->start(5);
    next();
    ASSERT_TRUE(processUntil([&] { return wizard->currentId() == COptionsWizard::offlineStatusPage; }));
    EXPECT_FALSE(mailboxWaited);
    EXPECT_EQ(settings().getMailServer().provider, MailProvider::Offline);
    wizard->back();
    EXPECT_EQ(wizard->currentId(), COptionsWizard::loginPage);
}

// The conversations go to a file instead of Gmail, so that the test stays on this machine; the tokens come
// from the HTTPS test server through the stand-in browser.
TEST_F(CLoginPageTest, AGmailLoginThroughTheBrowserStoresTheTokensProtectedOrStaysOnRefusal) {
    const struct {
        const char* name;
        const char* browserAnswer;
        int page;
        const char* accessToken;
    } rows[] = {
        {"granted", "grant", COptionsWizard::statusPage, "ya29.page-A1"},
        {"denied", "deny", COptionsWizard::loginPage, ""},
    };
    https.respond("/accounts/o/oauth2/auth", 200, "OK", "<html>Grant access?</html>");
    https.respond("/oauth2/v3/token", 200, "OK",
                  R"({"access_token": "ya29.page-A1", "refresh_token": "1/page-R2"})");
    addSkype();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeSettings("[CONNECTION]\nmail_server=gmail\noauth_authorization_host=" + https.baseAddress() +
                      "accounts\noauth_token_host=" + https.baseAddress() +
                      "\nca_file=" + https.caFile().string() +
                      "\n[DEBUG]\noutfile=" + (folder / "chats.txt").string() + "\n");
        testing_support::StandInBrowser browser(row.browserAnswer, https.caFile());
        openWizard(COptionsWizard::loginPage);
        find<QLineEdit>("user").setText(QStringLiteral("john.smith"));
        find<QCheckBox>("browserAuthorization").setChecked(true);
        bool warned = false;
        if (row.page == COptionsWizard::loginPage)
            ui_testing::whenShown<QMessageBox>([&](QMessageBox& box) {
                warned = box.icon() == QMessageBox::Warning;
                box.accept();
            });
        next();
        ASSERT_TRUE(processUntil([&] {
            return !QApplication::activeModalWidget() && (wizard->currentId() == row.page) &&
                   (row.page == COptionsWizard::statusPage || warned);
        }));
        EXPECT_EQ(settings().getLogin().accessToken, row.accessToken);
        const auto onDisk = testing_support::iniValueOnDisk(settingsPath, "LOGIN", "auth_token");
        if (*row.accessToken) {
            ASSERT_TRUE(onDisk.has_value());
            EXPECT_FALSE(onDisk->empty());
            EXPECT_EQ(onDisk->find(row.accessToken), std::string::npos) << "stored protected";
        } else {
            EXPECT_EQ(onDisk.value_or(""), "") << "no token stored";
        }
        closeWizard();
    }
}

TEST_F(CLoginPageTest, ABrokenRuleShowsAtTheUserNameAndKeepsThePage) {
    writeSettings("");
    openWizard(COptionsWizard::loginPage);
    choose(MailProvider::GoogleApps);
    find<QCheckBox>("browserAuthorization").setChecked(false);
    find<QLineEdit>("user").setText(QStringLiteral("john"));
    next();
    EXPECT_EQ(wizard->currentId(), COptionsWizard::loginPage);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_THAT(QToolTip::text().toStdString(), testing::HasSubstr("Unacceptable value"));
    EXPECT_THAT(QToolTip::text().toStdString(), testing::HasSubstr("Invalid email address"));
    EXPECT_TRUE(find<QLineEdit>("user").hasFocus());
}

TEST_F(CLoginPageTest, EachProviderGetsItsLayout) {
    const struct {
        const char* name;
        MailProvider provider;
        bool browserEnabled;
        bool editShown;
        bool userEnabled;
        const char* userLabel;
    } rows[] = {
        {"Gmail", MailProvider::Gmail, true, false, true, "Username:"},
        {"Google Apps", MailProvider::GoogleApps, true, false, true, "Email:"},
        {"Yahoo", MailProvider::Yahoo, false, false, true, "Username:"},
        {"custom", MailProvider::Custom, false, true, true, "Email:"},
        {"offline", MailProvider::Offline, false, false, false, "Username:"},
    };
    writeSettings("[LOGIN]\nauth=true\n");
    openWizard(COptionsWizard::loginPage);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        choose(row.provider);
        auto& browser = find<QCheckBox>("browserAuthorization");
        EXPECT_EQ(browser.isEnabled(), row.browserEnabled);
        EXPECT_EQ(browser.isChecked(), row.browserEnabled) << "ticked as stored where offered";
        EXPECT_EQ(find<QWidget>("editCustomServer").isVisible(), row.editShown);
        EXPECT_EQ(find<QWidget>("seal").isVisible(), row.browserEnabled);
        EXPECT_EQ(find<QWidget>("user").isEnabled(), row.userEnabled);
        EXPECT_EQ(find<QLabel>("userLabel").text().remove(u'&').toStdString(), row.userLabel);
        EXPECT_EQ(find<QWidget>("password").isEnabled(), row.userEnabled && !row.browserEnabled);
    }
}

TEST_F(CLoginPageTest, TheBrowserBoxTurnsThePasswordOffAndOn) {
    writeSettings("[LOGIN]\npwd=\n");
    openWizard(COptionsWizard::loginPage);
    choose(MailProvider::Gmail);
    auto& browser = find<QCheckBox>("browserAuthorization");
    for (const bool ticked : {true, false, true}) {
        browser.setChecked(ticked);
        EXPECT_EQ(find<QWidget>("password").isEnabled(), !ticked);
        EXPECT_EQ(find<QWidget>("passwordLabel").isEnabled(), !ticked);
    }
}

} // namespace
} // namespace ui
