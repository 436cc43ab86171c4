#include "app/DesktopKeyring.h"

#include "core/IniProperties.h"
#include "core/NetworkKey.h"
#include "core/SettingsKeys.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/DBusSession.h"
#include "tests/support/SecretService.h"
#include "tests/support/child_process.h"
#include "tests/support/ini_value_on_disk.h"
#include "tests/support/python_helpers.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

#include <gmock/gmock.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace {

using testing_support::SecretService;
namespace keys = core::settings_keys;

const core::LoginData login{.user = "anna@example.org",
                            .password = "pa55 word",
                            .oauth = false,
                            .accessToken = "access-1",
                            .refreshToken = "refresh-1"};

struct stored_secret {
    const char* key;
    std::string core::LoginData::*field;
};
const std::array<stored_secret, 3> secrets = {{{keys::password, &core::LoginData::password},
                                               {keys::authToken, &core::LoginData::accessToken},
                                               {keys::authTokenSecret, &core::LoginData::refreshToken}}};

class DesktopKeyringTest : public testing::Test {
protected:
    [[nodiscard]] std::filesystem::path settingsFile() const { return folder_ / "varnolt.ini"; }
    [[nodiscard]] std::unique_ptr<core::IniProperties> openSettings() const {
        return std::make_unique<core::IniProperties>(core::skypeNetworkKey, settingsFile().string());
    }
    [[nodiscard]] std::optional<std::string> onDisk(const char* key) const {
        return testing_support::iniValueOnDisk(settingsFile(), keys::loginSection, key);
    }

    testing_support::temp_dir folder_;
    testing_support::DBusSession bus_;
};

class WithSecretService : public DesktopKeyringTest {
protected:
    SecretService service_;
};

TEST_F(WithSecretService, KeepsTheLoginsSecretsInTheKeyringAndNoneInTheFile) {
    testing_support::CapturedLog log;
    const std::shared_ptr<core::SecretStore> keyring = app::chooseSecretStore();
    {
        auto settings = openSettings();
        settings->setSecretStore(keyring);
        settings->setLogin(login);
    }
    EXPECT_TRUE(log.contains("I Passwords and tokens are kept in the desktop's keyring (Secret Service)"));
    for (const stored_secret& secret : secrets) {
        SCOPED_TRACE(secret.key);
        EXPECT_EQ(SecretService::lookup("varnolt", secret.key), login.*secret.field);
        EXPECT_THAT(onDisk(secret.key).value_or(""), testing::IsEmpty());
    }
    EXPECT_EQ(log.countMentioning(login.password) + log.countMentioning(login.refreshToken), 0);

    auto reopened = openSettings();
    reopened->setSecretStore(keyring);
    const core::LoginData read = reopened->getLogin();
    for (const stored_secret& secret : secrets)
        EXPECT_EQ(read.*secret.field, login.*secret.field) << secret.key;
}

TEST_F(WithSecretService, MovesSecretsFromTheFileIntoTheKeyringOnTheNextSave) {
    openSettings()->setLogin(login);
    ASSERT_THAT(onDisk(keys::password).value_or(""), testing::Not(testing::IsEmpty()));

    auto settings = openSettings();
    settings->setSecretStore(app::chooseSecretStore());
    const core::LoginData read = settings->getLogin();
    EXPECT_EQ(read.password, login.password);
    EXPECT_EQ(SecretService::lookup("varnolt", keys::password), std::nullopt) << "moved before any save";

    settings->setConfigured(true);
    for (const stored_secret& secret : secrets) {
        SCOPED_TRACE(secret.key);
        EXPECT_EQ(SecretService::lookup("varnolt", secret.key), login.*secret.field);
        EXPECT_EQ(onDisk(secret.key), std::nullopt);
    }
    EXPECT_EQ(settings->getLogin().refreshToken, login.refreshToken);
}

TEST_F(WithSecretService, ForgettingTheLoginRemovesItsSecretsFromTheKeyring) {
    auto settings = openSettings();
    settings->setSecretStore(app::chooseSecretStore());
    settings->setLogin(login);
    ASSERT_EQ(SecretService::lookup("varnolt", keys::password), login.password);
    settings->setRememberMe(false);
    settings->setLogin(login);
    for (const stored_secret& secret : secrets)
        EXPECT_EQ(SecretService::lookup("varnolt", secret.key), std::nullopt) << secret.key;
}

// Without a Secret Service, as on a headless machine, the secrets stay protected in the file.
TEST_F(DesktopKeyringTest, KeepsTheSecretsProtectedInTheFileWithoutASecretService) {
    testing_support::CapturedLog log;
    {
        auto settings = openSettings();
        settings->setSecretStore(app::chooseSecretStore());
        settings->setLogin(login);
    }
    EXPECT_EQ(log.countMentioning("Passwords and tokens are kept in varnolt.ini, protected by varnolt.key"),
              1);
    const std::string stored = onDisk(keys::password).value_or("");
    EXPECT_THAT(stored, testing::Not(testing::IsEmpty()));
    EXPECT_THAT(stored, testing::Not(testing::HasSubstr(login.password)));
    EXPECT_EQ(openSettings()->getLogin().password, login.password);
}

// A Secret Service that owns its name but never answers must not hold the program up.
TEST_F(DesktopKeyringTest, FallsBackToTheFileWhenTheSecretServiceDoesNotAnswer) {
    testing_support::child_process silent({testing_support::debianPython, "-c",
                                           "import dbus, time\n"
                                           "bus = dbus.SessionBus()\n"
                                           "bus.request_name('org.freedesktop.secrets')\n"
                                           "time.sleep(120)\n"});
    ASSERT_TRUE(testing_support::waitFor(SecretService::onBus));
    testing_support::CapturedLog log;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(app::chooseSecretStore(std::chrono::milliseconds(300)), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(log.countMentioning("Passwords and tokens are kept in varnolt.ini"), 1);

    app::DesktopKeyring keyring(std::chrono::milliseconds(300));
    EXPECT_EQ(keyring.read(keys::password), std::nullopt);
    EXPECT_FALSE(keyring.write(keys::password, "secret"));
}

// A session bus that takes the connection and never answers its handshake: the bus library alone would wait
// 90 s for it, at the program's start.
TEST_F(DesktopKeyringTest, ASessionBusThatNeverAnswersHoldsTheCallerNoLongerThanTheTimeOut) {
    const std::filesystem::path socket = folder_ / "silent-bus";
    testing_support::child_process silent({testing_support::debianPython, "-c",
                                           "import socket, sys, time\n"
                                           "s = socket.socket(socket.AF_UNIX)\n"
                                           "s.bind(sys.argv[1])\n"
                                           "s.listen(8)\n"
                                           "held = [s.accept()]\n"
                                           "time.sleep(120)\n",
                                           socket.string()});
    ASSERT_TRUE(testing_support::waitFor([&] { return std::filesystem::exists(socket); }));
    const testing_support::scoped_environment silentBus("DBUS_SESSION_BUS_ADDRESS",
                                                        "unix:path=" + socket.string());
    testing_support::CapturedLog log;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(app::chooseSecretStore(std::chrono::milliseconds(300)), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    EXPECT_EQ(log.countMentioning("the Secret Service did not answer within 300 ms"), 1);
}

// Entries as earlier versions stored them through QtKeychain's libsecret backend.
SecretService::attributes earlierEntry(const std::string& key) {
    return {{"xdg:schema", "org.qt.keychain"}, {"user", key}, {"server", "varnolt"}, {"type", "plaintext"}};
}

TEST_F(WithSecretService, ReadsAnEntryOfAnEarlierVersionAndReplacesIt) {
    SecretService::store("varnolt", earlierEntry(keys::password), "earlier secret");
    const SecretService::attributes ours = {{"user", keys::password}, {"server", "varnolt"}};
    ASSERT_EQ(SecretService::count(ours), 1);

    app::DesktopKeyring keyring;
    EXPECT_EQ(keyring.read(keys::password), "earlier secret");
    ASSERT_TRUE(keyring.write(keys::password, "later secret"));
    EXPECT_EQ(SecretService::count(ours), 1) << "replaced, not stored beside it";
    EXPECT_EQ(SecretService::count(earlierEntry(keys::password)), 1) << "with the same attributes";
    EXPECT_EQ(SecretService::lookup("varnolt", keys::password), "later secret");

    ASSERT_TRUE(keyring.write(keys::authToken, "new secret"));
    EXPECT_EQ(SecretService::count(earlierEntry(keys::authToken)), 1)
        << "a new entry as earlier versions wrote";
}

// The encrypted session in both directions, checked by an independent reader and writer.
TEST_F(WithSecretService, SecretsOfAnyLengthAndScriptCrossTheSessionIntact) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"one byte", "x"},
        {"a whole cipher block", std::string(16, 'b')},
        {"non-ASCII", "p\xc3\xa4ssw\xc3\xb6rd \xe2\x98\x8e \xe5\xaf\x86\xe7\xa0\x81"},
        {"1000 bytes", std::string(1000, 'k').replace(500, 3, "\xe2\x82\xac")},
    };
    for (const auto& [what, secret] : cases) {
        SCOPED_TRACE(what);
        {
            app::DesktopKeyring writer;
            ASSERT_TRUE(writer.write(keys::password, secret));
        }
        EXPECT_EQ(SecretService::lookup("varnolt", keys::password), secret);
        EXPECT_EQ(app::DesktopKeyring().read(keys::password), secret) << "read back without the cache";

        SecretService::store("varnolt", earlierEntry(keys::authToken), secret);
        EXPECT_EQ(app::DesktopKeyring().read(keys::authToken), secret) << "stored by secret-tool";
    }
}

TEST_F(WithSecretService, SendsNoSecretOverTheBusInTheClear) {
    const std::filesystem::path watched = folder_ / "monitor.log";
    testing_support::child_process monitor({"dbus-monitor", "--session"}, watched);
    const auto logged = [&watched](const std::string& text) {
        std::ifstream input(watched);
        const std::string all((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
        return all.find(text) != std::string::npos;
    };
    ASSERT_TRUE(testing_support::waitFor([&] { return logged("NameAcquired"); }));

    app::DesktopKeyring keyring;
    ASSERT_TRUE(keyring.write(keys::password, login.password));
    ASSERT_EQ(app::DesktopKeyring().read(keys::password), login.password);
    ASSERT_TRUE(testing_support::waitFor([&] { return logged("GetSecrets"); }));
    EXPECT_TRUE(logged("dh-ietf1024-sha256-aes128-cbc-pkcs7"));
    EXPECT_FALSE(logged(login.password));
}

// A stand-in for the desktop's password dialog that takes every request and never answers it.
const char* const silentPrompter = "import dbus, dbus.service, dbus.mainloop.glib\n"
                                   "from gi.repository import GLib\n"
                                   "dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)\n"
                                   "bus = dbus.SessionBus()\n"
                                   "waiting = []\n"
                                   "class Prompter(dbus.service.Object):\n"
                                   "    @dbus.service.method('org.gnome.keyring.internal.Prompter',\n"
                                   "                         in_signature='o', out_signature='',\n"
                                   "                         async_callbacks=('reply', 'error'))\n"
                                   "    def BeginPrompting(self, callback, reply, error):\n"
                                   "        waiting.append(reply)\n"
                                   "Prompter(bus, '/org/gnome/keyring/Prompter')\n"
                                   "name = dbus.service.BusName('org.gnome.keyring.SystemPrompter', bus)\n"
                                   "GLib.MainLoop().run()\n";

struct prompt_case {
    const char* what;
    bool answered; // whether a prompter is there to turn the request down at once
    const char* logged;
    bool askedAgain;                 // whether a later call still goes to the keyring
    std::chrono::milliseconds least; // the wait: a person gets the prompt time, longer than the time-out
};

// Reading and writing need the locked default keyring unlocked, which only the user can do.
TEST_F(WithSecretService, GivesUpOnALockedKeyringWhoseUnlockingIsNotAnswered) {
    SecretService::store("varnolt", earlierEntry(keys::password), "locked away");
    SecretService::lockDefault();
    const std::array<prompt_case, 2> cases = {{
        {"no password dialog", true, "the prompt was dismissed", true, std::chrono::milliseconds(0)},
        {"a dialog nobody answers", false, "nobody answered the keyring's password dialog within 1 s", false,
         std::chrono::milliseconds(1000)},
    }};
    for (const prompt_case& tried : cases) {
        SCOPED_TRACE(tried.what);
        std::optional<testing_support::child_process> prompter;
        if (!tried.answered) {
            prompter.emplace(std::vector<std::string>{testing_support::debianPython, "-c", silentPrompter});
            ASSERT_TRUE(testing_support::waitFor(SecretService::prompterOnBus));
        }
        testing_support::CapturedLog log;
        app::DesktopKeyring keyring(std::chrono::milliseconds(300), std::chrono::milliseconds(1000));
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(keyring.read(keys::password), std::nullopt);
        const auto waited = std::chrono::steady_clock::now() - started;
        EXPECT_GE(waited, tried.least);
        EXPECT_LT(waited, tried.least + std::chrono::seconds(2));
        EXPECT_EQ(log.countMentioning(tried.logged), 1);
        EXPECT_EQ(log.countMentioning("locked away"), 0);
        EXPECT_TRUE(keyring.probe().has_value());
        EXPECT_FALSE(keyring.write(keys::authToken, "not stored"));
        EXPECT_EQ(log.countMentioning(tried.logged), tried.askedAgain ? 3 : 1);
    }
}

// On a first start the keyring has no default collection; creating one asks the user for its password.
TEST_F(DesktopKeyringTest, CreatesTheDefaultKeyringThroughAPromptWhenThereIsNone) {
    SecretService service(SecretService::keyrings::none);
    testing_support::CapturedLog log;
    app::DesktopKeyring keyring(std::chrono::milliseconds(300));
    EXPECT_FALSE(keyring.write(keys::password, "first secret"));
    EXPECT_EQ(log.countMentioning(std::string("[") + keys::loginSection + "] " + keys::password +
                                  ": the prompt was dismissed"),
              1);
    EXPECT_EQ(log.countMentioning("first secret"), 0);
}

} // namespace
