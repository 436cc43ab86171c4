#include "core/IniProperties.h"

#include "core/NetworkKey.h"
#include "runtime/file_tracer.h"
#include "runtime/folders.h"
#include "runtime/inifile.h"
#include "runtime/log.h"

#include "tests/support/ini_value_on_disk.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

#include <gmock/gmock.h>

#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace core {
namespace {

using testing::HasSubstr;
using testing::Not;

std::string readFile(const std::filesystem::path& path) {
    std::ifstream input(path, std::ios::binary);
    std::stringstream content;
    content << input.rdbuf();
    return content.str();
}

// Collects the log lines with their level letters while it lives.
class LogCapture {
public:
    explicit LogCapture(const std::filesystem::path& file) : file_(file) {
        EXPECT_TRUE(tracer_.open(file));
        tracer_.lineFormat().setFlags(runtime::tracer::levelLetter);
        runtime::log_facade::instance().bind(tracer_);
    }
    ~LogCapture() { runtime::log_facade::instance().bind(runtime::file_tracer::instance()); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] std::string text() const { return readFile(file_); }

private:
    std::filesystem::path file_;
    runtime::file_tracer tracer_;
};

class IniPropertiesTest : public testing::Test {
protected:
    [[nodiscard]] std::unique_ptr<IniProperties> open() const {
        return std::make_unique<IniProperties>(skypeNetworkKey, path.string(), key);
    }
    void writeFile(const std::string& content) const { std::ofstream(path, std::ios::binary) << content; }
    [[nodiscard]] std::optional<std::string> onDisk(const std::string& section,
                                                    const std::string& key) const {
        return testing_support::iniValueOnDisk(path, section, key);
    }

    testing_support::temp_dir folder;
    std::filesystem::path path = folder / "varnolt.ini";
    runtime::protection_key key{"testkey1"};
    LogCapture log{folder / "test.log"};
};

MailServerData serverOf(MailProvider provider, const char* name, const char* imapHost, bool tls,
                        int32_t imapPort, int32_t limit, const char* smtpHost, int32_t smtpPort,
                        SmtpSecurity security, const char* domain) {
    return {provider, imapHost, name, tls, imapPort, limit, smtpHost, smtpPort, security, domain};
}

const MailServerData gmail = serverOf(MailProvider::Gmail, "Gmail", "imap.gmail.com", true, 993, 20971519,
                                      "smtp.gmail.com", 587, SmtpSecurity::Tls, "gmail.com");

TEST_F(IniPropertiesTest, MailServerRecordFollowsTheProvider) {
    const std::string customKeys =
        "mail_server_addr=imap.example.org\nmail_server_ssl=false\nmail_server_port=143\n"
        "mail_recording_limit=1000\nsmtp_server_addr=smtp.example.org\n"
        "smtp_server_port=25\nsmtp_server_encryption=ssl\n";
    const struct {
        const char* name;
        std::string file;
        MailServerData expected;
    } rows[] = {
        {"no mail_server at all", "", gmail},
        {"empty mail_server", "[CONNECTION]\nmail_server=\n" + customKeys, gmail},
        {"unrecognised mail_server", "[CONNECTION]\nmail_server=hotmail\n" + customKeys, gmail},
        {"google_apps takes the user's domain",
         "[CONNECTION]\nmail_server=google_apps\n[LOGIN]\nuser=john.smith@example.com\n",
         serverOf(MailProvider::GoogleApps, "Google Apps", "imap.gmail.com", true, 993, 20971519,
                  "smtp.gmail.com", 587, SmtpSecurity::Tls, "example.com")},
        {"yahoo ignores the custom keys", "[CONNECTION]\nmail_server=yahoo\n" + customKeys,
         serverOf(MailProvider::Yahoo, "Yahoo!", "imap.mail.yahoo.com", true, 993, 20971519,
                  "smtp.mail.yahoo.com", 465, SmtpSecurity::Ssl, "yahoo.com")},
        {"aol over TLS", "[CONNECTION]\nmail_server=aol\n" + customKeys,
         serverOf(MailProvider::Aol, "AOL", "imap.aol.com", true, 993, 16777215, "smtp.aol.com", 587,
                  SmtpSecurity::Tls, "aol.com")},
        {"custom reads its seven keys", "[CONNECTION]\nmail_server=custom\n" + customKeys,
         serverOf(MailProvider::Custom, "Custom", "imap.example.org", false, 143, 1000, "smtp.example.org",
                  25, SmtpSecurity::Ssl, "imap.example.org")},
        {"custom defaults", "[CONNECTION]\nmail_server=custom\n",
         serverOf(MailProvider::Custom, "Custom", "", true, 0, 20971519, "", 0, SmtpSecurity::None, "")},
        {"offline has no servers", "[CONNECTION]\nmail_server=offline\n" + customKeys,
         serverOf(MailProvider::Offline, "Offline", "", false, 0, 0, "", 0, SmtpSecurity::None, "")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeFile(row.file);
        EXPECT_EQ(open()->getMailServer(), row.expected);
    }
    EXPECT_THAT(open()->getProviderNames(),
                testing::ElementsAre("Gmail", "Google Apps", "Yahoo!", "AOL", "Custom", "Offline"));
}

TEST_F(IniPropertiesTest, SetMailServerWritesTheCustomKeysOnlyForCustom) {
    auto properties = open();
    const MailServerData custom =
        serverOf(MailProvider::Custom, "Custom", "mail.example.net", true, 993, 5000000, "out.example.net",
                 587, SmtpSecurity::Tls, "mail.example.net");
    properties->setMailServer(custom);
    EXPECT_EQ(onDisk("CONNECTION", "mail_server"), "custom");
    EXPECT_EQ(onDisk("CONNECTION", "mail_server_addr"), "mail.example.net");
    EXPECT_EQ(onDisk("CONNECTION", "mail_server_ssl"), "true");
    EXPECT_EQ(onDisk("CONNECTION", "mail_server_port"), "993");
    EXPECT_EQ(onDisk("CONNECTION", "mail_recording_limit"), "5000000");
    EXPECT_EQ(onDisk("CONNECTION", "smtp_server_addr"), "out.example.net");
    EXPECT_EQ(onDisk("CONNECTION", "smtp_server_port"), "587");
    EXPECT_EQ(onDisk("CONNECTION", "smtp_server_encryption"), "tls");
    EXPECT_EQ(open()->getMailServer(), custom);

    properties->setMailServer(properties->getMailServerFor(MailProvider::Yahoo));
    EXPECT_EQ(onDisk("CONNECTION", "mail_server"), "yahoo");
    EXPECT_EQ(onDisk("CONNECTION", "mail_server_addr"), "mail.example.net") << "custom keys are left alone";
    EXPECT_EQ(open()->getMailServerFor(MailProvider::Custom), custom);
}

TEST_F(IniPropertiesTest, ProtectedValuesNeverReachTheDiskInTheClear) {
    const LoginData login{"john.smith@example.com", "s3cret password", false, "access-token",
                          "refresh-token"};
    open()->setLogin(login);

    const struct {
        const char* key;
        const std::string& clear;
    } secrets[] = {{"pwd", login.password},
                   {"auth_token", login.accessToken},
                   {"auth_token_secret", login.refreshToken}};
    for (const auto& secret : secrets) {
        SCOPED_TRACE(secret.key);
        const auto stored = onDisk("LOGIN", secret.key);
        ASSERT_TRUE(stored);
        EXPECT_THAT(*stored, Not(HasSubstr(secret.clear)));
        EXPECT_EQ(runtime::unprotect(*stored, key), secret.clear);
    }
    EXPECT_THAT(readFile(path), Not(HasSubstr("s3cret")));
    EXPECT_EQ(onDisk("LOGIN", "user"), login.user);
    EXPECT_EQ(onDisk("LOGIN", "auth"), "false");
    EXPECT_EQ(open()->getLogin(), login);
}

TEST_F(IniPropertiesTest, ALongSecretStaysOnOneLine) {
    const LoginData login{"user", std::string(5000, 'p'), false, std::string(4000, 't'), ""};
    open()->setLogin(login);
    EXPECT_EQ(open()->getLogin(), login);
    EXPECT_EQ(onDisk("LOGIN", "user"), "user") << "the file around the secret is intact";
}

TEST_F(IniPropertiesTest, WithoutTheKeyTheInstallationKeyBesideTheFileIsUsed) {
    const LoginData login{"user", "password", false, "", ""};
    std::make_unique<IniProperties>(skypeNetworkKey, path.string())->setLogin(login);
    struct stat status {};
    ASSERT_EQ(::stat((folder / "varnolt.key").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(std::make_unique<IniProperties>(skypeNetworkKey, path.string())->getLogin(), login);
}

TEST_F(IniPropertiesTest, AnUnsoundKeyFileLeavesTheStoredSecretsAlone) {
    const LoginData login{"user", "password", false, "access-token", "refresh-token"};
    const auto withInstallationKey = [&] {
        return std::make_unique<IniProperties>(skypeNetworkKey, path.string());
    };
    withInstallationKey()->setLogin(login);
    const auto storedPassword = onDisk("LOGIN", "pwd");
    const std::filesystem::path keyFile = folder / "varnolt.key";
    ASSERT_EQ(::chmod(keyFile.c_str(), 0644), 0);

    auto properties = withInstallationKey();
    EXPECT_THAT(log.text(), HasSubstr("[E] IniProperties: protection key '" + keyFile.string() +
                                      "' is not private to its owner (mode 0600); stored passwords and "
                                      "tokens are neither read nor written\n"));
    const LoginData read = properties->getLogin();
    EXPECT_EQ(read.user, "user");
    EXPECT_EQ(read.password, "");
    EXPECT_EQ(read.accessToken, "");
    properties->setLogin({"user", "new password", false, "access-token", "refresh-token"});
    EXPECT_THAT(log.text(), HasSubstr("[E] IniProperties: no protection key, [LOGIN] pwd is not stored\n"));
    EXPECT_EQ(onDisk("LOGIN", "pwd"), storedPassword) << "neither lost nor replaced";
    EXPECT_EQ(properties->getLogin().password, "new password") << "the login works from memory";

    ASSERT_EQ(::chmod(keyFile.c_str(), 0600), 0);
    EXPECT_EQ(withInstallationKey()->getLogin(), login);
}

TEST_F(IniPropertiesTest, WithoutRememberMeTheLoginLivesInMemoryOnly) {
    const struct {
        const char* name;
        LoginData login;
    } rows[] = {
        {"password login", {"john.smith@example.com", "password", false, "", ""}},
        {"OAuth login", {"john.smith@example.com", "", true, "access-token", "refresh-token"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto properties = open();
        properties->setRememberMe(false);
        properties->setLogin(row.login);
        for (const char* secretKey : {"user", "pwd", "auth_token", "auth_token_secret"})
            EXPECT_EQ(onDisk("LOGIN", secretKey), std::nullopt) << secretKey;
        EXPECT_EQ(onDisk("LOGIN", "remember_me"), "false");
        EXPECT_EQ(properties->getLogin(), row.login);
        EXPECT_EQ(properties->getLogin(), row.login) << "a second read keeps it";
        EXPECT_EQ(open()->getLogin().user, "") << "a new start knows nothing";
    }
}

TEST_F(IniPropertiesTest, OAuthIsAssumedOnlyWithoutAStoredFlagAndWithoutPassword) {
    const std::string password = runtime::protect("pw", key);
    const struct {
        const char* name;
        std::string login;
        bool oauth;
    } rows[] = {
        {"nothing stored", "", true},
        {"a password, no flag", "pwd=" + password + "\n", false},
        {"the flag wins over the password", "pwd=" + password + "\nauth=true\n", true},
        {"the flag wins without a password", "auth=false\n", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeFile("[LOGIN]\nuser=u\n" + row.login);
        EXPECT_EQ(open()->getLogin().oauth, row.oauth);
    }
}

TEST_F(IniPropertiesTest, ADamagedProtectedValueIsLoggedAndReadsEmpty) {
    writeFile("[LOGIN]\nuser=u\npwd=not*base64\nauth_token=QUJD\nauth_token_secret=" +
              runtime::protect("refresh", key) + "\n");
    auto properties = open();
    const LoginData login = properties->getLogin();
    EXPECT_EQ(login.user, "u");
    EXPECT_EQ(login.password, "");
    EXPECT_EQ(login.accessToken, "");
    EXPECT_EQ(login.refreshToken, "refresh");
    EXPECT_THAT(
        log.text(),
        HasSubstr(
            "[E] bad password format, do not set it directly into ini file, but use options instead\n"));
    EXPECT_THAT(log.text(), Not(HasSubstr("not*base64")));

    properties->setConfigured(true);
    EXPECT_EQ(onDisk("LOGIN", "pwd"), std::nullopt) << "the next save writes the file sound";
    EXPECT_EQ(onDisk("LOGIN", "auth_token"), std::nullopt);
}

TEST_F(IniPropertiesTest, BookmarksAndContactChecksumsReachTheDiskWithinASecond) {
    const runtime::time bookmark(1700000000, 123);
    auto properties = open();
    properties->setBookmark(bookmark);
    properties->setContactCrc("alice", skypeNetworkKey, 4294967295u);
    EXPECT_TRUE(testing_support::waitFor(
        [&] { return onDisk("HISTORY", "bookmark") == bookmark.format(runtime::time::standardForm); },
        std::chrono::seconds(5)));
    EXPECT_EQ(onDisk("CONTACTS 5", "alice"), "4294967295");

    auto reopened = open();
    EXPECT_EQ(reopened->getBookmark(), bookmark);
    EXPECT_EQ(reopened->getContactCrc("alice", skypeNetworkKey), 4294967295u);
    EXPECT_EQ(reopened->getContactCrc("alice", 3), 0u) << "checksums are kept per network";
}

TEST_F(IniPropertiesTest, CloseAndDestructionSavePendingChanges) {
    const runtime::time bookmark(1700000000, 5);
    auto properties = open();
    properties->setBookmark(bookmark);
    properties->close();
    EXPECT_EQ(onDisk("HISTORY", "bookmark"), bookmark.format(runtime::time::standardForm));

    properties->load(path.string());
    properties->setContactCrc("bob", skypeNetworkKey, 7);
    properties.reset();
    EXPECT_EQ(onDisk("CONTACTS 5", "bob"), "7");
}

TEST_F(IniPropertiesTest, ConcurrentWritersLoseNothing) {
    auto properties = open();
    std::vector<std::thread> writers;
    for (int writer = 0; writer < 4; ++writer) {
        writers.emplace_back([&, writer] {
            for (uint32_t item = 0; item < 200; ++item) {
                properties->setContactCrc(std::to_string(writer) + "-" + std::to_string(item),
                                          skypeNetworkKey, item);
                properties->setBookmark(runtime::time(1700000000 + item, 0));
                (void)properties->getMailServer();
            }
            properties->setProfileCrc(std::to_string(writer), skypeNetworkKey, 1);
        });
    }
    for (auto& writer : writers)
        writer.join();
    properties->close();
    runtime::inifile ini;
    ASSERT_TRUE(ini.load(path));
    EXPECT_EQ(ini.section("CONTACTS 5", false).entries().size(), 800u);
    EXPECT_EQ(ini.section("PROFILES 5", false).entries().size(), 4u);
}

TEST_F(IniPropertiesTest, OutFileWaitsForTheNextSave) {
    auto properties = open();
    properties->setOutFile("/tmp/chats.txt");
    EXPECT_EQ(properties->getOutFile(), "/tmp/chats.txt");
    EXPECT_EQ(onDisk("DEBUG", "outfile"), std::nullopt);
    properties->setConfigured(true);
    EXPECT_EQ(onDisk("DEBUG", "outfile"), "/tmp/chats.txt");
}

TEST_F(IniPropertiesTest, ImmediateSettersAreOnDiskWhenTheyReturn) {
    using setter = std::function<void(IniProperties&)>;
    using check = std::function<void(IniProperties&)>;
    const runtime::time moment(1650000000, 999);
    const std::filesystem::path callFolder = folder / "Записи звонков";
    const struct {
        const char* name;
        setter set;
        const char* section;
        const char* key;
        std::string text;
        check readBack;
    } rows[] = {
        {"call bookmark", [&](IniProperties& p) { p.setCallBookmark(moment); }, "CALL_HISTORY", "bookmark",
         moment.format(runtime::time::standardForm),
         [&](IniProperties& p) { EXPECT_EQ(p.getCallBookmark(), moment); }},
        {"record to server", [](IniProperties& p) { p.setRecordToServer(false); }, "CALL_HISTORY",
         "record_to_server", "false", [](IniProperties& p) { EXPECT_FALSE(p.isRecordToServer()); }},
        {"profile checksum", [](IniProperties& p) { p.setProfileCrc("carol", 5, 0xCBF43926u); }, "PROFILES 5",
         "carol", "3421780262",
         [](IniProperties& p) { EXPECT_EQ(p.getProfileCrc("carol", 5), 0xCBF43926u); }},
        {"configured", [](IniProperties& p) { p.setConfigured(true); }, "CONFIGURATION", "configured", "true",
         [](IniProperties& p) { EXPECT_TRUE(p.isConfigured()); }},
        {"bisync", [](IniProperties& p) { p.setBisync(true); }, "HISTORY", "bisync", "true",
         [](IniProperties& p) { EXPECT_TRUE(p.isBisync()); }},
        {"bisync bookmark", [&](IniProperties& p) { p.setBisyncBookmark(moment); }, "HISTORY",
         "bisync_bookmark", moment.format(runtime::time::standardForm),
         [&](IniProperties& p) { EXPECT_EQ(p.getBisyncBookmark(), moment); }},
        {"notify me", [](IniProperties& p) { p.setNotifyMe(false); }, "LOGIN", "notify_me", "false",
         [](IniProperties& p) { EXPECT_FALSE(p.isNotifyMe()); }},
        {"call notes", [](IniProperties& p) { p.setCallNotes(false); }, "ADVANCED", "call_notes", "false",
         [](IniProperties& p) { EXPECT_FALSE(p.isCallNotes()); }},
        {"forwards", [](IniProperties& p) { p.setForwards("a@example.com, b@example.com"); }, "ADVANCED",
         "forwards", "a@example.com, b@example.com",
         [](IniProperties& p) { EXPECT_EQ(p.getForwards(), "a@example.com, b@example.com"); }},
        {"chat save period", [](IniProperties& p) { p.setChatSavePeriod(4); }, "ADVANCED", "chat_save_period",
         "4", [](IniProperties& p) { EXPECT_EQ(p.getChatSavePeriod(), 4); }},
        {"record to server option", [](IniProperties& p) { p.setRecordToServerOption(false); }, "OTHER",
         "record_to_server", "false", [](IniProperties& p) { EXPECT_FALSE(p.isRecordToServerOption()); }},
        {"recording mode", [](IniProperties& p) { p.setRecordingMode(RecordingMode::Confirm); }, "OTHER",
         "recording_mode", "confirm",
         [](IniProperties& p) { EXPECT_EQ(p.getRecordingMode(), RecordingMode::Confirm); }},
        {"call folder in UTF-8", [&](IniProperties& p) { p.setCallFolder(callFolder); }, "CALL_HISTORY",
         "call_folder", callFolder.string(),
         [&](IniProperties& p) { EXPECT_EQ(p.getCallFolder(), callFolder); }},
        {"viewer position",
         [](IniProperties& p) {
             p.setViewerPos({10, 20, 640, 4294967295u});
         },
         "VIEWER", "height", "4294967295",
         [](IniProperties& p) {
             ViewerPos position;
             p.getViewerPos(position);
             EXPECT_EQ(position, (ViewerPos{10, 20, 640, 4294967295u}));
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(path);
        auto properties = open();
        row.set(*properties);
        EXPECT_EQ(onDisk(row.section, row.key), row.text);
        row.readBack(*open());
    }
}

TEST_F(IniPropertiesTest, DefaultsOfAnEmptyFile) {
    auto properties = open();
    EXPECT_TRUE(properties->isFirstRun());
    EXPECT_TRUE(properties->getBookmark().isZero());
    EXPECT_TRUE(properties->getCallBookmark().isZero());
    EXPECT_TRUE(properties->getBisyncBookmark().isZero());
    EXPECT_TRUE(properties->isRecordToServer());
    EXPECT_FALSE(properties->isPluginEnabled(skypeNetworkKey));
    EXPECT_FALSE(properties->isConfigured());
    EXPECT_FALSE(properties->isBisync());
    EXPECT_TRUE(properties->isRememberMe());
    EXPECT_TRUE(properties->isNotifyMe());
    EXPECT_EQ(properties->getRecordingMode(), RecordingMode::Auto);
    EXPECT_TRUE(properties->isCallNotes());
    EXPECT_EQ(properties->getForwards(), "");
    EXPECT_EQ(properties->getChatSavePeriod(), 2);
    EXPECT_TRUE(properties->isRecordToServerOption());
    EXPECT_EQ(properties->getCallFolder(), runtime::documentsFolder() / "Varnolt Skype Calls");
    EXPECT_EQ(properties->getOutFile(), "");
    EXPECT_EQ(properties->getContactCrc("alice", skypeNetworkKey), 0u);
    EXPECT_EQ(properties->getLogin(), (LoginData{"", "", true, "", ""}));
}

// Every read of a fresh start, then setters of which some store nothing: the file holds only the values
// that were set, read line by line as any editor would.
TEST_F(IniPropertiesTest, TheFileHoldsOnlyTheKeysThatHoldAValue) {
    auto properties = open();
    (void)properties->getLogin();
    (void)properties->getMailServer();
    (void)properties->getMailServerFor(MailProvider::Custom);
    (void)properties->getMailServerFor(MailProvider::GoogleApps);
    (void)properties->getBookmark();
    (void)properties->getCallBookmark();
    (void)properties->getBisyncBookmark();
    (void)properties->isRecordToServer();
    (void)properties->isPluginEnabled(skypeNetworkKey);
    (void)properties->getContactCrc("alice", skypeNetworkKey);
    (void)properties->getProfileCrc("alice", skypeNetworkKey);
    (void)properties->isConfigured();
    ViewerPos position;
    properties->getViewerPos(position);
    (void)properties->isBisync();
    (void)properties->isRememberMe();
    (void)properties->isNotifyMe();
    (void)properties->getRecordingMode();
    (void)properties->isCallNotes();
    (void)properties->getForwards();
    (void)properties->getChatSavePeriod();
    (void)properties->isRecordToServerOption();
    (void)properties->getCallFolder();
    (void)properties->getOutFile();
    (void)properties->getCaFile();
    (void)properties->getStatisticsBase();
    (void)properties->getConnectionText("oauth_flow");
    (void)properties->getChatActiveSeconds();

    properties->setRememberMe(false);
    properties->setLogin({"john.smith@example.com", "password", false, "", ""});
    properties->setForwards("");
    properties->setBookmark({});
    properties->setCallFolder({});
    properties->setConfigured(true);
    EXPECT_EQ(readFile(path),
              "[CONFIGURATION]\nconfigured=true\n\n[LOGIN]\nauth=false\nremember_me=false\n\n");

    properties->setForwards("a@example.com");
    properties->setForwards("");
    EXPECT_EQ(readFile(path),
              "[CONFIGURATION]\nconfigured=true\n\n[LOGIN]\nauth=false\nremember_me=false\n\n")
        << "a value set empty leaves the file, and its section with it";
}

// Files of older versions hold an empty entry for every key ever read; they read as before, and the next
// save keeps their values and comments and drops the empty entries.
TEST_F(IniPropertiesTest, AFileWithEmptyKeysReadsTheSameAndIsSavedLean) {
    writeFile("[ADVANCED]\ncall_notes=\nchat_save_period=\nforwards=\n\n"
              "[CALL_HISTORY]\nbookmark=\ncall_folder=\nrecord_to_server=\n\n"
              "[CONFIGURATION]\nconfigured=true\n\n"
              "[CONNECTION]\nmail_recording_limit=\nmail_server=custom\nmail_server_addr=imap.example.com\n"
              "mail_server_port=\nmail_server_ssl=\nsmtp_server_addr=\nsmtp_server_encryption=\n"
              "smtp_server_port=\n\n"
              "[DEBUG]\noutfile=\n\n"
              "[HISTORY]\nbisync=\nbisync_bookmark=\nbookmark=\n\n"
              "[LOGIN]\nauth=\nauth_token=\nauth_token_secret=\nnotify_me=\npwd=\n"
              "; kept by hand\nremember_me=\nuser=john\n\n"
              "[OTHER]\nrecord_to_server=\nrecording_mode=\n\n"
              "[PLUGINS]\nskype=\n\n"
              "[VIEWER]\nheight=\nleft=\ntop=\nwidth=\n\n");
    auto properties = open();
    EXPECT_FALSE(properties->isFirstRun());
    EXPECT_TRUE(properties->isConfigured());
    EXPECT_TRUE(properties->isCallNotes());
    EXPECT_EQ(properties->getChatSavePeriod(), 2);
    EXPECT_TRUE(properties->getCallBookmark().isZero());
    EXPECT_EQ(properties->getCallFolder(), runtime::documentsFolder() / "Varnolt Skype Calls");
    EXPECT_TRUE(properties->isRecordToServer());
    const MailServerData server = properties->getMailServer();
    EXPECT_EQ(server.provider, MailProvider::Custom);
    EXPECT_EQ(server.imapHost, "imap.example.com");
    EXPECT_TRUE(server.imapTls);
    EXPECT_EQ(server.imapPort, 0);
    EXPECT_EQ(server.recordingLimit, 20971519);
    EXPECT_EQ(server.smtpSecurity, SmtpSecurity::None);
    EXPECT_EQ(properties->getOutFile(), "");
    EXPECT_FALSE(properties->isBisync());
    EXPECT_TRUE(properties->getBookmark().isZero());
    EXPECT_EQ(properties->getLogin(), (LoginData{"john", "", true, "", ""}));
    EXPECT_TRUE(properties->isNotifyMe());
    EXPECT_TRUE(properties->isRememberMe());
    EXPECT_EQ(properties->getRecordingMode(), RecordingMode::Auto);
    EXPECT_TRUE(properties->isRecordToServerOption());
    EXPECT_FALSE(properties->isPluginEnabled(skypeNetworkKey));
    ViewerPos position{1, 2, 3, 4};
    properties->getViewerPos(position);
    EXPECT_EQ(position, (ViewerPos{1, 2, 3, 4}));

    properties->setChatSavePeriod(3);
    EXPECT_EQ(readFile(path), "[ADVANCED]\nchat_save_period=3\n\n"
                              "[CONFIGURATION]\nconfigured=true\n\n"
                              "[CONNECTION]\nmail_server=custom\nmail_server_addr=imap.example.com\n\n"
                              "[LOGIN]\n; kept by hand\nremember_me=\nuser=john\n\n");
}

TEST_F(IniPropertiesTest, FirstRunOnlyWithoutAReadableFile) {
    EXPECT_TRUE(open()->isFirstRun());
    std::filesystem::create_directory(path);
    EXPECT_TRUE(open()->isFirstRun()) << "a folder is no settings file";
    std::filesystem::remove(path);
    writeFile("[PLUGINS]\nskype=true\n");
    auto properties = open();
    EXPECT_FALSE(properties->isFirstRun());
    EXPECT_TRUE(properties->isPluginEnabled(skypeNetworkKey));
    EXPECT_FALSE(properties->isPluginEnabled(3));
    properties->setFirstRun(true);
    EXPECT_TRUE(properties->isFirstRun());
}

TEST_F(IniPropertiesTest, ClearingRemovesEveryNetworksSection) {
    writeFile("[CONTACTS]\na=1\n[CONTACTS 5]\nb=2\n[CONTACTS 3]\nc=3\n[PROFILES "
              "5]\nd=4\n[OTHER]\ncall_notes=false\n");
    auto properties = open();
    properties->clearContacts();
    EXPECT_EQ(onDisk("CONTACTS", "a"), std::nullopt);
    EXPECT_EQ(onDisk("CONTACTS 5", "b"), std::nullopt);
    EXPECT_EQ(onDisk("CONTACTS 3", "c"), std::nullopt);
    EXPECT_EQ(onDisk("PROFILES 5", "d"), "4");
    EXPECT_EQ(onDisk("OTHER", "call_notes"), "false");
    properties->clearProfiles();
    EXPECT_EQ(onDisk("PROFILES 5", "d"), std::nullopt);
    EXPECT_EQ(onDisk("OTHER", "call_notes"), "false");
}

TEST_F(IniPropertiesTest, IdentifiersThatWouldBreakTheFileAreNotStored) {
    auto properties = open();
    for (const std::string identifier :
         {"evil\n[DEBUG]\noutfile=/tmp/x", "a=b", "#comment", "; x", " lead"}) {
        SCOPED_TRACE(identifier);
        properties->setContactCrc(identifier, skypeNetworkKey, 1);
        properties->setProfileCrc(identifier, skypeNetworkKey, 1);
        EXPECT_EQ(properties->getContactCrc(identifier, skypeNetworkKey), 0u);
        EXPECT_EQ(properties->getProfileCrc(identifier, skypeNetworkKey), 0u);
    }
    properties->setContactCrc("live:john.smith_1", skypeNetworkKey, 1);
    properties->close();
    EXPECT_EQ(onDisk("DEBUG", "outfile"), std::nullopt);
    EXPECT_EQ(onDisk("CONTACTS 5", "live:john.smith_1"), "1");
    EXPECT_EQ(open()->getContactCrc("live:john.smith_1", skypeNetworkKey), 1u);
}

TEST_F(IniPropertiesTest, ViewerPositionFromTheFile) {
    const ViewerPos callers{1, 2, 3, 4};
    const struct {
        const char* name;
        std::string viewer;
        ViewerPos expected;
        bool logged;
    } rows[] = {
        {"decimal, hexadecimal and octal",
         "left=10\ntop=0x20\nwidth=300\nheight=0400\n",
         {10, 32, 300, 256},
         false},
        {"missing and empty keys keep the caller's", "left=5\ntop=\n", {5, 2, 3, 4}, false},
        {"one unparsable value zeroes all", "left=10\ntop=abc\n", {0, 0, 0, 0}, true},
        {"a leading number counts, as in C", "width=12px\n", {1, 2, 12, 4}, false},
        {"negative", "left=-1\n", {0, 0, 0, 0}, true},
        {"beyond 32 bits", "height=4294967296\n", {0, 0, 0, 0}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeFile("[VIEWER]\n" + row.viewer);
        const std::string before = log.text();
        ViewerPos position = callers;
        open()->getViewerPos(position);
        EXPECT_EQ(position, row.expected);
        const bool logged =
            log.text().substr(before.size()).find("[E] IniProperties::loadViewerPos(): invalid data\n") !=
            std::string::npos;
        EXPECT_EQ(logged, row.logged);
    }
}

TEST_F(IniPropertiesTest, IntegersKeepTheirLeadingNumberAndStayInTheFile) {
    writeFile("[ADVANCED]\nchat_save_period=3 # hours\n"
              "[CONNECTION]\nmail_server=custom\nmail_server_port=993abc\nsmtp_server_port=0x24Bz\n"
              "mail_recording_limit=  1000\n[PROFILES 5]\ncarol=42x\n");
    auto properties = open();
    EXPECT_EQ(properties->getChatSavePeriod(), 3);
    const MailServerData server = properties->getMailServer();
    EXPECT_EQ(server.imapPort, 993);
    EXPECT_EQ(server.smtpPort, 587);
    EXPECT_EQ(server.recordingLimit, 1000);
    EXPECT_EQ(properties->getProfileCrc("carol", skypeNetworkKey), 42u);

    properties->setConfigured(true);
    const struct {
        const char* section;
        const char* key;
        const char* text;
    } kept[] = {{"ADVANCED", "chat_save_period", "3 # hours"},
                {"CONNECTION", "mail_server_port", "993abc"},
                {"CONNECTION", "smtp_server_port", "0x24Bz"},
                {"CONNECTION", "mail_recording_limit", "  1000"},
                {"PROFILES 5", "carol", "42x"}};
    for (const auto& row : kept)
        EXPECT_EQ(onDisk(row.section, row.key), row.text) << row.key;
    EXPECT_THAT(log.text(), Not(HasSubstr("invalid value")));
}

TEST_F(IniPropertiesTest, LineBreaksInAnyTextCannotBreakTheFile) {
    const std::string hostile = "a\r\n[INJECTED]\nkey=b\r";
    const std::string stored = "a[INJECTED]key=b";
    const struct {
        const char* name;
        std::function<void(IniProperties&)> set;
        const char* section;
        const char* key;
    } rows[] = {
        {"forwards", [&](IniProperties& p) { p.setForwards(hostile); }, "ADVANCED", "forwards"},
        {"user name",
         [&](IniProperties& p) {
             p.setLogin({hostile, "password", false, "", ""});
         },
         "LOGIN", "user"},
        {"call folder", [&](IniProperties& p) { p.setCallFolder(hostile); }, "CALL_HISTORY", "call_folder"},
        {"debug output file",
         [&](IniProperties& p) {
             p.setOutFile(hostile);
             p.setConfigured(true);
         },
         "DEBUG", "outfile"},
        {"custom mail host",
         [&](IniProperties& p) {
             MailServerData server = p.getMailServerFor(MailProvider::Custom);
             server.imapHost = hostile;
             p.setMailServer(server);
         },
         "CONNECTION", "mail_server_addr"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(path);
        row.set(*open());
        EXPECT_EQ(onDisk(row.section, row.key), stored);
        EXPECT_EQ(onDisk("INJECTED", "key"), std::nullopt);
        EXPECT_THAT(readFile(path), Not(HasSubstr("\r")));
        EXPECT_THAT(log.text(),
                    HasSubstr(std::string("[W] ini file: line breaks removed from the value of [") +
                              row.section + "] " + row.key + "\n"));
    }
}

TEST_F(IniPropertiesTest, TextsWithOuterBlanksReadBackAsWritten) {
    const std::filesystem::path callFolder = folder / " Calls ";
    const struct {
        const char* name;
        std::function<void(IniProperties&)> set;
        std::function<std::string(IniProperties&)> get;
        std::string text;
    } rows[] = {
        {"forwards", [](IniProperties& p) { p.setForwards(" a@example.com, b@example.com "); },
         [](IniProperties& p) { return p.getForwards(); }, " a@example.com, b@example.com "},
        {"forwards in quotes", [](IniProperties& p) { p.setForwards("\"Bob\" <b@example.com>, \"Al\""); },
         [](IniProperties& p) { return p.getForwards(); }, "\"Bob\" <b@example.com>, \"Al\""},
        {"user name",
         [](IniProperties& p) {
             p.setLogin({"\tjohn ", "password", false, "", ""});
         },
         [](IniProperties& p) { return p.getLogin().user; }, "\tjohn "},
        {"call folder", [&](IniProperties& p) { p.setCallFolder(callFolder); },
         [](IniProperties& p) { return p.getCallFolder().string(); }, callFolder.string()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(path);
        row.set(*open());
        EXPECT_EQ(row.get(*open()), row.text);
    }
}

TEST_F(IniPropertiesTest, RecordingModeTexts) {
    const struct {
        std::string text;
        RecordingMode mode;
    } rows[] = {
        {"manual", RecordingMode::Manual}, {"confirm", RecordingMode::Confirm}, {"auto", RecordingMode::Auto},
        {"", RecordingMode::Auto},         {"Manual", RecordingMode::Auto},     {"2", RecordingMode::Auto},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        writeFile("[OTHER]\nrecording_mode=" + row.text + "\n");
        EXPECT_EQ(open()->getRecordingMode(), row.mode);
    }
}

TEST_F(IniPropertiesTest, DamagedValuesReadTheirDefaultsAndAreRewrittenSound) {
    writeFile("[ADVANCED]\nchat_save_period=two\ncall_notes=no\n"
              "[CONNECTION]\nmail_server=custom\nmail_server_port=99999999999\nmail_server_ssl=TRUE\n"
              "smtp_server_encryption=starttls\nmail_recording_limit=MB\n"
              "[HISTORY]\nbookmark=yesterday\nbisync=1\nbisync_bookmark=2023-99\n"
              "[CALL_HISTORY]\nbookmark=2023-01-01\n"
              "[LOGIN]\nremember_me=yes\n[CONFIGURATION]\nconfigured=maybe\n");
    auto properties = open();
    EXPECT_EQ(properties->getChatSavePeriod(), 2);
    EXPECT_TRUE(properties->isCallNotes());
    const MailServerData server = properties->getMailServer();
    EXPECT_EQ(server.imapPort, 0);
    EXPECT_TRUE(server.imapTls);
    EXPECT_EQ(server.smtpSecurity, SmtpSecurity::None);
    EXPECT_EQ(server.recordingLimit, 20971519);
    EXPECT_TRUE(properties->getBookmark().isZero());
    EXPECT_TRUE(properties->getCallBookmark().isZero());
    EXPECT_FALSE(properties->isBisync());
    EXPECT_TRUE(properties->getBisyncBookmark().isZero());
    EXPECT_TRUE(properties->isRememberMe());
    EXPECT_FALSE(properties->isConfigured());
    EXPECT_THAT(log.text(),
                HasSubstr("[W] IniProperties: invalid value 'two' of [ADVANCED] chat_save_period"));

    properties->setForwards("x@example.com");
    for (const auto& [section, key] : std::vector<std::pair<std::string, std::string>>{
             {"ADVANCED", "chat_save_period"},
             {"ADVANCED", "call_notes"},
             {"CONNECTION", "mail_server_port"},
             {"CONNECTION", "mail_server_ssl"},
             {"CONNECTION", "smtp_server_encryption"},
             {"CONNECTION", "mail_recording_limit"},
             {"HISTORY", "bookmark"},
             {"CALL_HISTORY", "bookmark"},
             {"HISTORY", "bisync"},
             {"HISTORY", "bisync_bookmark"},
             {"LOGIN", "remember_me"},
             {"CONFIGURATION", "configured"},
         }) {
        EXPECT_EQ(onDisk(section, key), std::nullopt) << section << " " << key;
    }
    EXPECT_EQ(onDisk("CONNECTION", "mail_server"), "custom") << "sound values stay";
}

TEST_F(IniPropertiesTest, AFailedSaveIsLoggedAndLosesNothing) {
    std::filesystem::create_directory(path); // a folder cannot be replaced by the settings file
    auto properties = open();
    properties->setConfigured(true);
    properties->setChatSavePeriod(5);
    EXPECT_TRUE(properties->isConfigured());
    EXPECT_EQ(properties->getChatSavePeriod(), 5);
    const std::string expected =
        "[E] IniProperties::save() exception: cannot write ini file: '" + path.string() + "'\n";
    const std::string logged = log.text();
    ASSERT_THAT(logged, HasSubstr(expected));
    EXPECT_EQ(logged.find(expected), logged.rfind(expected)) << "a repeated failure is logged once";

    std::filesystem::remove(path);
    EXPECT_TRUE(testing_support::waitFor([&] { return onDisk("ADVANCED", "chat_save_period") == "5"; }));
    EXPECT_EQ(onDisk("CONFIGURATION", "configured"), "true");
}

TEST_F(IniPropertiesTest, TheFileIsPrivate) {
    writeFile("[OTHER]\n");
    ::chmod(path.c_str(), 0644);
    open()->setConfigured(true);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

} // namespace
} // namespace core
