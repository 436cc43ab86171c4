#include "ui/TrayStandIn.h"

#include "tests/support/wait_for.h"
#include "ui/TrayMenu.h"

#include <QApplication>
#include <QPushButton>
#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace ui {
namespace {

template <class Predicate> bool eventually(Predicate predicate) {
    return testing_support::waitFor([&] {
        QApplication::processEvents();
        return predicate();
    });
}

class TrayStandInTest : public testing::Test {
protected:
    [[nodiscard]] QPushButton& button(int id) const {
        return *standIn.findChild<QPushButton*>(QStringLiteral("command%1").arg(id));
    }

    TrayMenu menu;
    TrayStandIn standIn{menu};
};

TEST_F(TrayStandInTest, OffersEveryCommandOfTheMenuInItsOrder) {
    std::vector<std::string> texts;
    for (const QPushButton* shown : standIn.findChildren<QPushButton*>())
        texts.push_back(shown->text().toStdString());
    EXPECT_THAT(texts, testing::ElementsAre("Conversations on Server...", "Conversations on this PC...",
                                            "Save active chats now", "Stop recording", "Settings...",
                                            "About...", "Report a problem...", "E&xit"));
}

TEST_F(TrayStandInTest, AButtonRunsItsCommandAndFollowsTheMenusTextAndGreying) {
    std::vector<int> run;
    QObject::connect(&menu, &TrayMenu::command, [&run](int id) { run.push_back(id); });
    button(57664).click();
    EXPECT_THAT(run, testing::ElementsAre(57664));

    menu.update({false, true, true, core::MailProvider::Custom});
    EXPECT_EQ(button(40018).text().toStdString(), "Start recording");
    EXPECT_TRUE(button(40018).isEnabled());
    EXPECT_FALSE(button(40021).isEnabled());
    button(40021).click();
    EXPECT_THAT(run, testing::ElementsAre(57664)) << "a greyed command does not run";
}

TEST_F(TrayStandInTest, ClosingKeepsTheWindowWithinReach) {
    standIn.show();
    ASSERT_TRUE(eventually([&] { return standIn.isVisible(); }));
    standIn.close();
    EXPECT_TRUE(standIn.isVisible()) << "only minimised";
}

} // namespace
} // namespace ui
