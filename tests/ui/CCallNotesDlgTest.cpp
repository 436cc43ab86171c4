/*
 * Tests the dialog that asks for notes, forward addresses, a label and a star after a call or
 * chat. A test prepares the dialog for a call, arranges the user's actions with whenShown, runs
 * exec and then reads the fields back through the dialog's getters. Several tests reuse one dialog
 * for all their rows, so they also check that preparing it again clears what the previous row
 * left. Tests about labels log in to a real mailbox, while the others only create a plugin from
 * settings and never start it.
 */
#include "ui/CCallNotesDlg.h"

#include "tests/plugin/SkypeExtPluginImapRig.h"
#include "tests/support/imaplib_folders.h"
#include "tests/ui/ModalDriving.h"
#include "ui/CContactsDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Mode = ui::CCallNotesDlg::Mode;
using testing::ElementsAre;
using ui_testing::processUntil;
using ui_testing::whenShown;

// The picker test chooses by row number, so the order matters: 0 is ann, 1 is bob and 2 is cy.
const std::vector<std::string> addressBook = {"ann@example.com", "bob@example.com", "cy@example.com"};

// Both the object name and the widget type must match a child of the dialog, since the result is
// dereferenced without a test for null.
template <class Widget> Widget& widget(QDialog& dialog, const char* name) {
    return *dialog.findChild<Widget*>(name);
}

QPushButton& dialogButton(QDialog& dialog, const QString& text) {
    // Searches by the visible text, which also suits buttons with a wording of their own such as
    // "Save to Mailbox". A text that is not found throws, so the failure names the missing button.
    for (auto* button : dialog.findChild<QDialogButtonBox*>()->buttons())
        if (button->text() == text)
            return *static_cast<QPushButton*>(button);
    throw std::runtime_error("no button " + text.toStdString());
}

// Key by key, as typed; QTest's own typing knows only ASCII.
void type(QWidget& edit, const QString& text) {
    // The character travels as the event's text under an unknown key code, so letters without a
    // key code of their own, such as é, arrive too.
    for (const QChar character : text)
        QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, QString(character), Qt::NoModifier);
}

std::vector<std::string> items(const QComboBox& box) {
    std::vector<std::string> all;
    for (int index = 0; index < box.count(); ++index)
        all.push_back(box.itemText(index).toStdString());
    return all;
}

void prepareForBob(ui::CCallNotesDlg& dialog, Mode mode) {
    // The participants appear in the header unchanged, while the start and the duration get a
    // caption in front, as in "Duration: 00:05:07".
    dialog.prepare(mode, "Varnolt - Call recorded", "me, Bob Builder", "2026-12-14 10:00:05", "00:05:07");
}

// The dialog over the real Skype plugin, whose mailbox is a Dovecot account of the test's own.
class CCallNotesDlgTest : public skype_testing::SkypeExtPluginImapRig {
protected:
    // Folders of the account as another mail program would have made them, before the plugin logs in.
    void createFolders(const std::vector<std::string>& wireNames) const {
        // The names go to the server exactly as given, so those with accents must already be in
        // the encoding IMAP uses for mailbox names.
        testing_support::createFoldersWithImaplib(dovecot->host(), dovecot->imapPort(), user, password,
                                                  wireNames);
    }
    // The plugin logged in to the mailbox, which then has the program's folders too.
    void startOnMailbox(const std::string& forwards) {
        useMailbox();
        // Set before the start, so that the plugin runs with these addresses from the beginning.
        plugin->properties().setForwards(forwards);
        startPlugin();
        // The labels come from the mailbox and may not be complete right after the start. Once
        // "Skype calls" is listed, the program's folders have begun to appear and the tests can
        // choose among them.
        ASSERT_TRUE(testing_support::waitFor([&] {
            const auto labels = plugin->server().getLabels();
            return std::find(labels.begin(), labels.end(), "Skype calls") != labels.end();
        }));
    }
    void createPluginOn(const std::string& connectionLines) {
        // The lines given must end with a line break, because the next section header is appended
        // directly. For example, "mail_server=gmail\n" puts [ADVANCED] on a line of its own.
        useSettings("[CONNECTION]\n" + connectionLines + "[ADVANCED]\nforwards=old@example.com\n");
        plugin = std::make_unique<skype::SkypeExtPlugin>(settingsPath.string(), timings);
    }

private:
};

TEST_F(CCallNotesDlgTest, ShowsTheCallInItsHeaderAndOffersTheMailboxLabelsSortedWithTheModesFolderChosen) {
    const struct {
        const char* name;
        Mode mode;
        const char* chosenLabel;
        // Null means that no picture is taken for this row.
        const char* screenshot;
    } rows[] = {
        {"call", Mode::call, "Skype calls", "call-notes-dialog"},
        {"chat", Mode::chat, "Skype chats", nullptr},
    };
    createFolders({"archive", "Zeta", "Work", "&AMk-t&AOk-"});
    startOnMailbox("ann@example.com");
    // One dialog serves both rows, so the second must replace the label chosen for the first,
    // going from "Skype calls" to "Skype chats". The empty second argument is enough here, as the
    // contacts button stays disabled and no address book is asked for.
    ui::CCallNotesDlg dialog(*plugin, {});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        prepareForBob(dialog, row.mode);
        whenShown<ui::CCallNotesDlg>([&](ui::CCallNotesDlg& shown) {
            EXPECT_EQ(shown.windowTitle(), "Varnolt - Call recorded");
            for (const auto& [name, text] : {std::pair{"participants", "me, Bob Builder"},
                                             {"start", "Start: 2026-12-14 10:00:05"},
                                             {"duration", "Duration: 00:05:07"}}) {
                EXPECT_EQ(widget<QLabel>(shown, name).text(), text);
                EXPECT_TRUE(widget<QLabel>(shown, name).font().bold()) << name;
            }
            auto& header = widget<QWidget>(shown, "header");
            // Reads a pixel of the rendered header near its corner, so the colour is checked as
            // painted and not as configured.
            EXPECT_EQ(header.grab().toImage().pixelColor(1, 1).name(), "#7fd6f7"); // RGB 127, 214, 247
            auto& labels = widget<QComboBox>(shown, "label");
            // Case aside, by character code: accented initials come last.
            EXPECT_THAT(items(labels), ElementsAre("archive", "INBOX", "Skype calls", "Skype chats", "Work",
                                                   "Zeta", "\xc3\x89t\xc3\xa9"));
            EXPECT_FALSE(labels.isEditable());
            EXPECT_EQ(labels.currentText(), row.chosenLabel);
            EXPECT_EQ(widget<QLineEdit>(shown, "forwards").text(), "ann@example.com");
            EXPECT_FALSE(widget<QAbstractButton>(shown, "contacts").isEnabled())
                << "a custom mailbox has no contacts";
            EXPECT_FALSE(widget<QCheckBox>(shown, "starred").isChecked());
            EXPECT_EQ(widget<QCheckBox>(shown, "starred").text(), "Make starred");
            for (const char* name : {"forwards", "notes"}) {
                auto& edit = widget<QWidget>(shown, name);
                // Read as a property by name because the two fields are of different classes,
                // which have the placeholder in common only by name.
                EXPECT_EQ(edit.property("placeholderText").toString(), "Optional") << name;
                EXPECT_EQ(edit.palette().color(QPalette::PlaceholderText).name(), "#7f7f7f") << name;
            }
            if (row.screenshot != nullptr)
                ui_testing::screenshotOf(shown, row.screenshot);
            dialogButton(shown, "Cancel").click();
        });

        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    }
}

TEST_F(CCallNotesDlgTest, ReadsTheFieldsBackOnSaveCancelAndClose) {
    // The rows use different notes, addresses and labels, so a value left over from an earlier row
    // cannot pass for the current one. The getters must return the fields as last shown even after
    // Cancel or after closing the window; only the result code tells the endings apart.
    const struct {
        const char* name;
        std::function<void(QDialog&)> end;
        int result;
        const char* notes;
        const char* forwards;
        const char* label;
        bool starred;
    } rows[] = {
        {"saved", [](QDialog& d) { dialogButton(d, "Save to Mailbox").click(); }, QDialog::Accepted,
         "Quote for the café", "bob@example.com, cy@example.com", "\xc3\x89t\xc3\xa9", true},
        {"cancelled", [](QDialog& d) { dialogButton(d, "Cancel").click(); }, QDialog::Rejected, "Call back",
         "", "Work", false},
        {"window closed", [](QDialog& d) { d.close(); }, QDialog::Rejected, "", "dave@example.com", "INBOX",
         true},
    };
    createFolders({"Work", "&AMk-t&AOk-"});
    startOnMailbox("ann@example.com");
    ui::CCallNotesDlg dialog(*plugin, {});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Preparing again has to empty the notes, restore the configured address and untick the
        // star. The loop only ever ticks the box, so a tick left from "saved" would make
        // "cancelled" fail, where false is expected.
        prepareForBob(dialog, Mode::call);
        whenShown<ui::CCallNotesDlg>([&](ui::CCallNotesDlg& shown) {
            auto& notes = widget<QPlainTextEdit>(shown, "notes");
            auto& forwards = widget<QLineEdit>(shown, "forwards");
            EXPECT_TRUE(notes.toPlainText().isEmpty()) << "nothing left from the previous call";
            EXPECT_EQ(forwards.text(), "ann@example.com");
            type(notes, QString::fromUtf8(row.notes));
            // Removes the prefilled address first, as typing would otherwise add to it.
            forwards.clear();
            type(forwards, row.forwards);
            auto& labels = widget<QComboBox>(shown, "label");
            // An unknown label gives index -1, which leaves the box without a choice, so the label
            // check below would fail.
            labels.setCurrentIndex(labels.findText(QString::fromUtf8(row.label)));
            if (row.starred)
                widget<QCheckBox>(shown, "starred").click();
            row.end(shown);
        });

        EXPECT_EQ(dialog.exec(), row.result);
        // The row's text is UTF-8 and the getter returns a wide string, so the expected value is
        // converted through QString.
        EXPECT_EQ(dialog.notes(), QString::fromUtf8(row.notes).toStdWString());
        EXPECT_EQ(dialog.forwards(), row.forwards);
        EXPECT_EQ(dialog.label(), QString::fromUtf8(row.label).toStdWString());
        EXPECT_EQ(dialog.starred(), row.starred);
    }
}

TEST_F(CCallNotesDlgTest, OffersTheContactsPickerOnlyForGoogleMailboxes) {
    const struct {
        const char* name;
        std::string connection;
        bool offered;
    } rows[] = {
        {"Gmail", "mail_server=gmail\n", true},
        {"Google Apps", "mail_server=google_apps\n", true},
        {"Yahoo", "mail_server=yahoo\n", false},
        {"AOL", "mail_server=aol\n", false},
        {"custom", "mail_server=custom\nmail_server_addr=127.0.0.1\n", false},
        {"none", "mail_server=offline\n", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The plugin is created but not started: whether contacts are offered follows from the
        // configured server alone, without a login.
        createPluginOn(row.connection);
        ui::CCallNotesDlg dialog(*plugin, {});

        prepareForBob(dialog, Mode::chat);

        // The enabled state is already set by the preparation, so the dialog does not have to be
        // shown.
        EXPECT_EQ(widget<QAbstractButton>(dialog, "contacts").isEnabled(), row.offered);
        EXPECT_EQ(widget<QLineEdit>(dialog, "forwards").text(), "old@example.com");
        plugin.reset();
    }
}

TEST_F(CCallNotesDlgTest, ThePickersChoiceReplacesTheForwardAddressesOnlyOnOk) {
    const struct {
        const char* name;
        // Rows are selected in this order, but the addresses come out in list order: {2, 0} gives
        // ann before cy.
        std::vector<int> chosenRows;
        QDialogButtonBox::StandardButton end;
        const char* forwards;
    } rows[] = {
        {"two chosen", {2, 0}, QDialogButtonBox::Ok, "ann@example.com , cy@example.com"},
        {"none chosen", {}, QDialogButtonBox::Ok, ""},
        {"cancelled", {1}, QDialogButtonBox::Cancel, "old@example.com"},
    };
    createPluginOn("mail_server=gmail\n");
    // Stands in for the download of the contacts and answers at once, so the stop token is not
    // needed.
    ui::CCallNotesDlg dialog(*plugin, [](const std::stop_token&) { return addressBook; });
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        prepareForBob(dialog, Mode::chat);
        QString forwards;
        whenShown<ui::CCallNotesDlg>([&](ui::CCallNotesDlg& shown) {
            // The picker's actions are arranged before the click that opens it. That click returns
            // only after the picker has closed, so the field read afterwards already holds the
            // outcome.
            whenShown<ui::CContactsDlg>([&](ui::CContactsDlg& picker) {
                EXPECT_EQ(picker.parentWidget(), &shown);
                auto& contacts = widget<QListWidget>(picker, "contacts");
                // The list is filled after the picker appears, so its rows may be selected only
                // once all three are there.
                ASSERT_TRUE(processUntil([&] { return contacts.count() == 3; }));
                for (const int chosen : row.chosenRows)
                    contacts.item(chosen)->setSelected(true);
                picker.findChild<QDialogButtonBox*>()->button(row.end)->click();
            });
            widget<QAbstractButton>(shown, "contacts").click();
            forwards = widget<QLineEdit>(shown, "forwards").text();
            dialogButton(shown, "Save to Mailbox").click();
        });

        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        // Checks the field as it stood right after the picker and then the getter after saving, so
        // a change lost between the two would be noticed.
        EXPECT_EQ(forwards, row.forwards);
        EXPECT_EQ(dialog.forwards(), row.forwards);
    }
}

} // namespace

// The notes box takes a Tab as the way out, as every other field does, not as a character of the notes.
TEST_F(CCallNotesDlgTest, TabLeavesTheNotesBoxForTheButtonsAndBackTabReturns) {
    // Keyboard focus does not depend on the mailbox, so offline settings are enough.
    createPluginOn("mail_server=offline\n");
    ui::CCallNotesDlg dialog(*plugin, {});
    prepareForBob(dialog, Mode::call);
    whenShown<ui::CCallNotesDlg>([&](ui::CCallNotesDlg& shown) {
        auto& notes = widget<QPlainTextEdit>(shown, "notes");
        auto& save = dialogButton(shown, "Save to Mailbox");
        notes.setFocus(Qt::OtherFocusReason);
        // Focus takes effect only once the window is active, which needs events to be processed,
        // so each focus change is awaited before the next key.
        ASSERT_TRUE(processUntil([&] { return notes.hasFocus(); }));
        type(notes, "Call back");

        QTest::keyClick(&notes, Qt::Key_Tab);
        EXPECT_TRUE(processUntil([&] { return save.hasFocus(); }));
        QTest::keyClick(&save, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(processUntil([&] { return notes.hasFocus(); }));

        // Had the box taken the Tab as text, the notes would end in a tab character and differ
        // here.
        EXPECT_EQ(notes.toPlainText().toStdString(), "Call back");
        dialogButton(shown, "Cancel").click();
    });

    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}
