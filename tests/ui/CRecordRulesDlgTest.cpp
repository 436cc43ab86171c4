/*
 * Drives the record rules dialog through real key events and checks both what its list shows and
 * what reaches the settings file. The fixture writes an ini file with three rules, and
 * openDialog() loads it into a settings object, builds the dialog over that and waits until the
 * list has the focus, which the key presses rely on. Displayed rows are read from the tree widget,
 * while stored rules are read through a new SkypeProperties on the same path, so changes held only
 * by the dialog do not count as saved.
 */
#include "ui/CRecordRulesDlg.h"

#include "skype/SkypeProperties.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ModalDriving.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gmock/gmock.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui {
namespace {

using ui_testing::processUntil;

// GoogleTest builds a new fixture for each test, so the rules one test changes or removes are back
// for the next.
class CRecordRulesDlgTest : public testing::Test {
protected:
    CRecordRulesDlgTest() {
        // The colon of Dave's handle is written escaped in the key: live%3Adave here is listed as
        // live:dave.
        std::ofstream(path) << "[RECORD_RULES]\nbob=always\ncarol=never\nlive%3Adave=ask\n";
    }

    // The list's rows as shown: "name<TAB>rule".
    [[nodiscard]] static std::vector<std::string> rows(const QDialog& dialog) {
        const auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("rules"));
        std::vector<std::string> shown;
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* item = list->topLevelItem(row);
            shown.push_back((item->text(0) + '\t' + item->text(1)).toStdString());
        }
        return shown;
    }

    // The list over the settings file, active, with the focus in the list of rules.
    QTreeWidget& openDialog() {
        settings = std::make_unique<skype::SkypeProperties>(path.string());
        dialog = std::make_unique<CRecordRulesDlg>(*settings, names, nullptr);
        dialog->show();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("rules"));
        list->setFocus();
        EXPECT_TRUE(processUntil([&] { return list->hasFocus(); }));
        return *list;
    }

    // Skype's names of the people, as the plugin would give them; Dave's is not known.
    CRecordRulesDlg::NameLookup names = [](const std::vector<std::string>& handles) {
        const std::map<std::string, std::string> known = {{"bob", "Bob Builder"}, {"carol", "Carol Cross"}};
        std::map<std::string, std::string> found;
        // Handles without a name are left out of the result, so Dave's row shows the bare handle.
        for (const auto& handle : handles)
            if (known.contains(handle))
                found.emplace(handle, known.at(handle));
        return found;
    };
    // Must stay declared before path, whose initialiser uses it.
    testing_support::temp_dir folder;
    const std::filesystem::path path = folder / "varnolt.ini";
    // Declared before the dialog, which is built on this object, so that the dialog is destroyed
    // first.
    std::unique_ptr<skype::SkypeProperties> settings;
    std::unique_ptr<CRecordRulesDlg> dialog;
};

TEST_F(CRecordRulesDlgTest, TheListShowsEachRuleWithTheNameSkypeKnows) {
    (void)openDialog();
    // The names may arrive after the dialog is shown, so wait for the first one before comparing
    // whole rows.
    EXPECT_TRUE(processUntil([&] { return rows(*dialog).front().starts_with("Bob Builder"); }));
    EXPECT_THAT(rows(*dialog),
                testing::ElementsAre("Bob Builder (bob)\tAlways record", "Carol Cross (carol)\tNever record",
                                     "live:dave\tAsk me"));
    ui_testing::screenshotOf(*dialog, "record-rules");
}

// Keys only: move down to Carol, make her "Ask me", remove Dave, OK. Nothing is written before OK.
TEST_F(CRecordRulesDlgTest, ARuleIsChangedAndRemovedByKeyboardAndWrittenOnOk) {
    QTreeWidget* list = &openDialog();
    auto* rule = dialog->findChild<QComboBox*>(QStringLiteral("rule"));

    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(rule->currentIndex(), 2) << "the combo shows Carol's rule";
    QTest::keyClick(dialog.get(), Qt::Key_W, Qt::AltModifier);
    ASSERT_TRUE(rule->hasFocus());
    // One step up from index 2, "Never record", selects "Ask me".
    QTest::keyClick(rule, Qt::Key_Up);
    // The focus has to return to the list first, or the next Down would change Carol's rule
    // instead of moving to Dave.
    QTest::keyClick(dialog.get(), Qt::Key_P, Qt::AltModifier);
    ASSERT_TRUE(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentItem()->text(0).toStdString(), "live:dave");
    QTest::keyClick(list, Qt::Key_R, Qt::AltModifier);
    // A mnemonic presses its button for a moment before it clicks.
    EXPECT_TRUE(processUntil([&] { return rows(*dialog).size() == 2; }));
    EXPECT_THAT(rows(*dialog),
                testing::ElementsAre("Bob Builder (bob)\tAlways record", "Carol Cross (carol)\tAsk me"));
    // Read afresh from disk: the list is down to two rows, but the file still holds three.
    EXPECT_EQ(skype::SkypeProperties(path.string()).getRecordRules().size(), 3u) << "not before OK";

    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(processUntil([&] { return !dialog->isVisible(); }));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(skype::SkypeProperties(path.string()).getRecordRules(),
              (std::map<std::string, skype::RecordRule>{{"bob", skype::RecordRule::Always},
                                                        {"carol", skype::RecordRule::Ask}}));
}

TEST_F(CRecordRulesDlgTest, CancelWritesNothing) {
    QTreeWidget* list = &openDialog();
    // No row was chosen after opening, so this acts on the list's initial current row.
    QTest::keyClick(list, Qt::Key_R, Qt::AltModifier);
    QTest::keyClick(list, Qt::Key_Escape);
    ASSERT_TRUE(processUntil([&] { return !dialog->isVisible(); }));
    EXPECT_EQ(skype::SkypeProperties(path.string()).getRecordRules().size(), 3u);
}

} // namespace
} // namespace ui
