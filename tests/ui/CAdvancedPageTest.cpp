/*
 * Opens the options wizard on its advanced page and checks how the controls follow the settings
 * and when choices take effect. Most tests write a settings file, open the wizard, operate the
 * controls by object name and then leave by Next, Back or Cancel. What was stored is usually read
 * back from disk through a new properties object, so that values held only in memory cannot pass
 * for saved ones.
 */
#include "ui/CAdvancedPage.h"

#include "mailbox/ImapServer.h"
#include "skype/SkypeProperties.h"
#include "tests/ui/WizardRig.h"
#include "ui/CRecordRulesDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace ui {
namespace {

class CAdvancedPageTest : public ui_testing::WizardRig {};

TEST_F(CAdvancedPageTest, AShorterIdlePeriodReachesTheRunningMailboxServerAtOnce) {
    writeSettings("[CONNECTION]\nmail_server=gmail\n");
    openWizard(COptionsWizard::advancedPage);
    // The cast to a reference throws if the plugin runs another kind of server, so the test fails
    // here and not in a later check.
    auto& server = dynamic_cast<mailbox::ImapServer&>(plugin->server());
    EXPECT_EQ(server.chatActivePeriod(), 7200) << "the default choice";
    find<QComboBox>("chatSavePeriod").setCurrentIndex(0);
    next();
    // Comparing addresses shows that the change reached the server already in use, and not a
    // replacement that happened to have the right period.
    EXPECT_EQ(&plugin->server(), &server) << "no new server";
    EXPECT_EQ(server.chatActivePeriod(), 1800);
    // The settings hold 0, the number of the chosen row, while the server works with 1800.
    EXPECT_EQ(plugin->properties().getChatSavePeriod(), 0);
}

TEST_F(CAdvancedPageTest, TheForwardLabelAndTheEnabledControlsFollowWhatGoesToTheMailbox) {
    // Call notes depend on calls being stored and the period on chats being stored, while
    // forwarding needs either one. Offline disables all three, yet the label keeps the wording for
    // both kinds.
    const struct {
        const char* name;
        std::string settings;
        const char* label;
        bool callNotes;
        bool forwards;
        bool period;
    } rows[] = {
        {"chats and calls", "", "Automatically forward calls and chats to e-mail(s):", true, true, true},
        {"calls only", "[OTHER]\nrecord_to_server=false\n", "Automatically forward calls to e-mail(s):", true,
         true, false},
        {"chats only", "[CALL_HISTORY]\nrecord_to_server=false\n",
         "Automatically forward chats to e-mail(s):", false, true, true},
        {"offline", "[CONNECTION]\nmail_server=offline\n",
         "Automatically forward calls and chats to e-mail(s):", false, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeSettings(row.settings);
        openWizard(COptionsWizard::advancedPage);
        // An ampersand in a Qt label marks the shortcut key and is not displayed, so it is removed
        // before comparing.
        EXPECT_EQ(find<QLabel>("forwardsLabel").text().remove(u'&').toStdString(), row.label);
        EXPECT_EQ(find<QWidget>("callNotes").isEnabled(), row.callNotes);
        EXPECT_EQ(find<QWidget>("forwards").isEnabled(), row.forwards);
        EXPECT_EQ(find<QWidget>("chatSavePeriod").isEnabled(), row.period);
        EXPECT_EQ(find<QLineEdit>("forwards").placeholderText().toStdString(), "Optional");
        // Ends the row's wizard so that the next row opens one on its own settings.
        closeWizard();
    }
}

TEST_F(CAdvancedPageTest, TheChosenCallFolderAndTheOtherChoicesAreStored) {
    writeSettings("");
    const std::filesystem::path chosen = folder / "Calls été";
    // Created first so that there is a real folder for the picker to select; the accent and the
    // space in its name must survive the way into the settings.
    std::filesystem::create_directories(chosen);
    openWizard(COptionsWizard::advancedPage);
    QString pickerTitle;
    // Has to be arranged before the click, since the picker runs modally and the click returns
    // only after it has closed.
    ui_testing::whenShown<QFileDialog>([&](QFileDialog& picker) {
        pickerTitle = picker.windowTitle();
        picker.selectFile(QString::fromStdString(chosen.string()));
        // QFileDialog declares accept as protected, whereas QDialog has it public. The call is
        // virtual, so the picker's own version still runs.
        static_cast<QDialog&>(picker).accept();
    });
    find<QPushButton>("pickCallFolder").click();
    EXPECT_EQ(pickerTitle.toStdString(), "Pick a Call Folder");
    find<QLineEdit>("forwards").setText(QStringLiteral("boss@example.com"));
    find<QCheckBox>("callNotes").setChecked(false);
    auto& stereo = find<QCheckBox>("recordStereo");
    EXPECT_FALSE(stereo.isChecked()) << "mono until chosen";
    EXPECT_EQ(stereo.text().remove(u'&').toStdString(),
              "Record in stereo (my voice left, the other side right)");
    stereo.setChecked(true);
    // Next is what stores the page; closing the wizard afterwards adds nothing that the checks
    // below rely on.
    next();
    closeWizard();

    skype::SkypeProperties stored(settingsPath.string());
    EXPECT_EQ(stored.getCallFolder(), chosen);
    EXPECT_EQ(stored.getForwards(), "boss@example.com");
    EXPECT_FALSE(stored.isCallNotes());
    EXPECT_TRUE(stored.isRecordStereo());
}

// What the user typed counts only once they go on or finish: Qt also cleans a page up on Cancel.
TEST_F(CAdvancedPageTest, CancelKeepsTheStoredValuesAndBackKeepsTheTypedOnesForLater) {
    // Each stored value differs from the one set below, so a value saved by mistake would show up
    // in the final checks.
    writeSettings("[ADVANCED]\nforwards=old@example.com\ncall_notes=true\nrecord_stereo=true\n");
    openWizard(COptionsWizard::generalPage);
    next();
    ASSERT_EQ(wizard->currentId(), COptionsWizard::advancedPage);
    find<QLineEdit>("forwards").setText(QStringLiteral("typed@example.com"));
    find<QCheckBox>("callNotes").setChecked(false);
    find<QCheckBox>("recordStereo").setChecked(false);
    wizard->back();
    ASSERT_EQ(wizard->currentId(), COptionsWizard::generalPage);
    // Reads the plugin's own properties, as the wizard is still open and the running program must
    // not have changed either.
    EXPECT_EQ(plugin->properties().getForwards(), "old@example.com") << "Back stores nothing";
    next();
    ASSERT_EQ(wizard->currentId(), COptionsWizard::advancedPage);
    // Coming back to the page must not reload it from the settings, which still hold the old
    // address.
    EXPECT_EQ(find<QLineEdit>("forwards").text().toStdString(), "typed@example.com") << "still shown";
    EXPECT_FALSE(find<QCheckBox>("recordStereo").isChecked()) << "still shown";
    wizard->reject();
    closeWizard();

    skype::SkypeProperties stored(settingsPath.string());
    EXPECT_EQ(stored.getForwards(), "old@example.com");
    EXPECT_TRUE(stored.isCallNotes());
    EXPECT_TRUE(stored.isRecordStereo());
}

// The list works on the settings of its own OK, whatever becomes of the page.
TEST_F(CAdvancedPageTest, ContactsOpensThePeoplesRulesAndItsOkStoresThem) {
    writeSettings("[RECORD_RULES]\nbob=always\ncarol=never\n");
    openWizard(COptionsWizard::advancedPage);
    QStringList shown;
    ui_testing::whenShown<CRecordRulesDlg>([&](CRecordRulesDlg& rules) {
        auto* list = rules.findChild<QTreeWidget*>(QStringLiteral("rules"));
        // The names are gathered before the removal, so the list is expected to hold both people.
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            shown.append(list->topLevelItem(row)->text(0));
        // Row 0 is bob, as the check on the gathered names confirms, so removing it leaves carol
        // alone.
        list->setCurrentItem(list->topLevelItem(0));
        rules.findChild<QPushButton*>(QStringLiteral("remove"))->click();
        rules.accept();
    });
    find<QPushButton>("recordRules").click();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("bob"), QStringLiteral("carol")}))
        << "no Skype to name them";
    // The wizard is cancelled on purpose: the removal must be on disk although the page itself was
    // given up.
    wizard->reject();
    closeWizard();
    EXPECT_EQ(skype::SkypeProperties(settingsPath.string()).getRecordRules(),
              (std::map<std::string, skype::RecordRule>{{"carol", skype::RecordRule::Never}}));
}

} // namespace
} // namespace ui
