#include "ui/CGeneralPage.h"

#include "skype/SkypeProperties.h"
#include "tests/plugin/SkypeExtPluginImapRig.h"
#include "tests/support/ini_value_on_disk.h"
#include "tests/support/wait_for.h"
#include "tests/ui/WizardRig.h"

#include <QCheckBox>
#include <QComboBox>
#include <gmock/gmock.h>

namespace ui {
namespace {

using namespace std::chrono_literals;
using runtime::time;

class CGeneralPageTest : public ui_testing::WizardRig {
protected:
    [[nodiscard]] skype::SkypeProperties& settings() const {
        return static_cast<skype::SkypeProperties&>(plugin->properties());
    }
    [[nodiscard]] QCheckBox& exportChats() const { return find<QCheckBox>("exportChats"); }
};

constexpr time exportedUpTo{1700000000, 0};

TEST_F(CGeneralPageTest, SavingMovesTheBookmarksOnlyBeforeTheFirstExport) {
    const struct {
        const char* name;
        time history;
        bool exportTicked;
        const char* exportText;
        bool historyMovedToNow;
        bool callsMovedToNow;
    } rows[] = {
        {"never exported, export cleared", {}, false, "Export existing chats to mailbox", true, true},
        {"never exported, export ticked", {}, true, "Export existing chats to mailbox", false, true},
        {"exported before, re-export cleared", exportedUpTo, false, "Re-export existing chats to mailbox",
         false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeSettings("");
        plugin = std::make_unique<skype::SkypeExtPlugin>(settingsPath.string());
        plugin->properties().setBookmark(row.history);
        plugin->properties().setCallBookmark(exportedUpTo);
        plugin->properties().close();
        plugin.reset();
        openWizard();
        EXPECT_EQ(exportChats().text().remove(u'&').toStdString(), row.exportText);
        EXPECT_EQ(exportChats().isChecked(), row.history.isZero()) << "ticked until the first export";
        exportChats().setChecked(row.exportTicked);
        const time before = time::now();
        next();
        ASSERT_EQ(wizard->currentId(), COptionsWizard::advancedPage);
        EXPECT_EQ(settings().getBookmark() >= before, row.historyMovedToNow);
        if (!row.historyMovedToNow) {
            EXPECT_EQ(settings().getBookmark(), row.history);
        }
        EXPECT_EQ(settings().getCallBookmark() >= before, row.callsMovedToNow);
        EXPECT_EQ(settings().getCallBookmark() == exportedUpTo, !row.callsMovedToNow);
        closeWizard();
    }
}

// A full relogin puts a new server in place, which exports the history again from its start.
TEST_F(CGeneralPageTest, ReExportStartsTheExportAgainOnce) {
    writeSettings("");
    plugin = std::make_unique<skype::SkypeExtPlugin>(settingsPath.string());
    plugin->properties().setBookmark(exportedUpTo);
    plugin->properties().close();
    plugin.reset();
    openWizard();
    const core::Server* before = &plugin->server();
    exportChats().setChecked(true);
    next();
    ASSERT_EQ(wizard->currentId(), COptionsWizard::advancedPage);
    EXPECT_TRUE(settings().getBookmark().isZero());
    const core::Server* after = &plugin->server();
    EXPECT_NE(after, before) << "full relogin";
    wizard->back();
    next();
    EXPECT_EQ(&plugin->server(), after) << "the export is restarted only once";
}

TEST_F(CGeneralPageTest, TheStorageChoiceIsStoredAsItsPair) {
    const struct {
        const char* name;
        int storage;
        bool toMailbox;
        bool onPc;
    } rows[] = {
        {"mailbox and this PC", 0, true, true},
        {"mailbox only", 1, true, false},
        {"this PC only", 2, false, true},
        {"none", 3, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeSettings("");
        openWizard();
        find<QComboBox>("storage").setCurrentIndex(row.storage);
        find<QComboBox>("recordingMode").setCurrentIndex(1);
        find<QComboBox>("quality").setCurrentIndex(2);
        next();
        closeWizard();
        skype::SkypeProperties stored(settingsPath.string());
        EXPECT_EQ(stored.isRecordToServer(), row.toMailbox);
        EXPECT_EQ(stored.isRecordLocally(), row.onPc);
        EXPECT_EQ(stored.getRecordingMode(), core::RecordingMode::Confirm);
        EXPECT_EQ(stored.getQuality(), 2);

        openWizard();
        EXPECT_EQ(find<QComboBox>("storage").currentIndex(), row.storage) << "read back";
        closeWizard();
    }
}

TEST_F(CGeneralPageTest, MailboxAndRecordingChoicesAreEnabledByTheirConditions) {
    const struct {
        const char* name;
        std::string settings;
        bool mailboxControls;
        bool recordingControls;
    } rows[] = {
        {"mailbox, stored somewhere", "[CONNECTION]\nmail_server=gmail\n", true, true},
        {"mailbox, stored nowhere",
         "[CONNECTION]\nmail_server=gmail\n[CALL_HISTORY]\nrecord_to_server=false\nrecord_locally=false\n",
         true, false},
        {"offline, stored nowhere",
         "[CONNECTION]\nmail_server=offline\n[CALL_HISTORY]\nrecord_to_server=false\nrecord_locally=false\n",
         false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeSettings(row.settings);
        openWizard();
        for (const char* name : {"recordChats", "exportChats", "storage"})
            EXPECT_EQ(find<QWidget>(name).isEnabled(), row.mailboxControls) << name;
        for (const char* name : {"recordingMode", "quality", "recordingNotification"})
            EXPECT_EQ(find<QWidget>(name).isEnabled(), row.recordingControls) << name;
        closeWizard();
    }
}

TEST_F(CGeneralPageTest, ChoosingNoStorageDisablesTheRecordingChoicesAtOnce) {
    writeSettings("");
    openWizard();
    auto& storage = find<QComboBox>("storage");
    storage.setCurrentIndex(3);
    EXPECT_FALSE(find<QWidget>("quality").isEnabled());
    storage.setCurrentIndex(1);
    EXPECT_TRUE(find<QWidget>("quality").isEnabled());
}

// Asked on the first start with "no" as the answer given, and kept as the user answered: on disk at once,
// shown again by the next start, and told to the service that sends the pings.
TEST_F(CGeneralPageTest, TheUsagePingsAnswerIsNoUntilTickedAndIsKept) {
    for (const bool ticked : {true, false}) {
        SCOPED_TRACE(ticked ? "ticked" : "left cleared");
        std::filesystem::remove(settingsPath);
        std::filesystem::remove(pingsFile);
        // A new start of the program, whose service waits for the answer again.
        service.configure({https.baseAddress(), pingScript, https.caFile()});
        openWizard();
        ASSERT_TRUE(plugin->properties().isFirstRun());
        EXPECT_FALSE(find<QCheckBox>("usagePings").isChecked());
        service.navigate("stat/first_run");
        find<QCheckBox>("usagePings").setChecked(ticked);
        next();
        ASSERT_EQ(wizard->currentId(), COptionsWizard::advancedPage);
        EXPECT_EQ(testing_support::iniValueOnDisk(settingsPath, "OTHER", "usage_pings"),
                  ticked ? "true" : "false");
        closeWizard();
        openWizard();
        EXPECT_EQ(find<QCheckBox>("usagePings").isChecked(), ticked) << "read back";
        // A ping asked for now goes after the one of the first start, if that one went at all.
        service.setPingsAllowed(true);
        service.navigate("stat/marker");
        ASSERT_TRUE(testing_support::waitFor([&] { return pings().size() >= (ticked ? 2u : 1u); }));
        EXPECT_THAT(pings(), testing::UnorderedElementsAreArray(
                                 ticked ? std::vector<std::string>{"stat/first_run", "stat/marker"}
                                        : std::vector<std::string>{"stat/marker"}));
        closeWizard();
    }
}

// The real plugin on a Dovecot account, with two chats of the past already exported.
class CGeneralPageReExportTest : public skype_testing::SkypeExtPluginImapRig {
protected:
    static constexpr int64_t lastChat = 1700001000;

    static void pastChats(sim::SkypeState& state) {
        state.addUser({"me", "Me Myself"});
        state.addUser({"bob", "Bob Builder"});
        state.setCurrentUser("me");
        state.addChat({"#me/$bob;1", 1700000000, "Plans", false, {"me", "bob"}, {"bob"}, {}});
        state.addMessage({1001, "#me/$bob;1", "bob", "Bob Builder", "Lunch at noon?", 1700000000,
                          sim::MessageStatus::Read, sim::MessageType::Said});
        state.addChat({"#me/$bob;2", lastChat, "Trip", false, {"me", "bob"}, {"bob"}, {}});
        state.addMessage({2001, "#me/$bob;2", "bob", "Bob Builder", "Tickets booked", lastChat,
                          sim::MessageStatus::Read, sim::MessageType::Said});
    }

    testing_support::HttpsServer https;
    web::NorvaneServerImpl service{{https.baseAddress(), "/bin/true", https.caFile()}};
};

// The full relogin exports every chat again; the mailbox finds each stored already and keeps one copy.
TEST_F(CGeneralPageReExportTest, ReExportedChatsAreFoundStoredAndNotStoredTwice) {
    useMailbox();
    startPlugin();
    connectClient(&pastChats);
    ASSERT_TRUE(testing_support::waitFor([&] { return mails("Skype chats").size() == 2; }));
    ASSERT_EQ(chatBookmark(), lastChat);

    COptionsWizard wizard(*plugin, service);
    wizard.setStartPage(COptionsWizard::generalPage);
    wizard.show();
    auto* exportChats = wizard.findChild<QCheckBox*>(QStringLiteral("exportChats"));
    ASSERT_NE(exportChats, nullptr);
    exportChats->setChecked(true);
    wizard.button(QWizard::NextButton)->click();
    ASSERT_EQ(wizard.currentId(), COptionsWizard::advancedPage);

    ASSERT_TRUE(testing_support::waitFor(
        [&] { return log.countMentioning("duplicated chat detected") == 2 && chatBookmark() == lastChat; },
        60s))
        << "both chats were exported again and found stored";
    EXPECT_EQ(mails("Skype chats").size(), 2u);
}

} // namespace
} // namespace ui
