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
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

#include <gmock/gmock.h>

#include <array>
#include <chrono>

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

} // namespace
