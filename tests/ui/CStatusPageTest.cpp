#include "ui/CStatusPage.h"

#include "plugin/MailboxWebAddress.h"
#include "tests/support/qt/OpenedAddresses.h"
#include "tests/ui/WizardRig.h"
#include "ui/HyperlinkLabel.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace ui {
namespace {

using ui_testing::OpenedAddresses;

class CStatusPageTest : public ui_testing::WizardRig {
protected:
    struct LinkRow {
        const char* link;
        std::string address;
    };
    // The status page of a Gmail account, and the web mailbox address each of its label links opens.
    std::vector<LinkRow> openGmailStatusPage() {
        writeSettings("[CONNECTION]\nmail_server=gmail\n[LOGIN]\nuser=john.smith\n");
        openWizard(COptionsWizard::statusPage);
        const skype::MailboxWebAddress mailbox(core::MailProvider::Gmail, "john.smith");
        return {{"chatsLink", mailbox.chats()}, {"callsLink", mailbox.calls()}};
    }
};

TEST_F(CStatusPageTest, TheLabelLinksOpenTheirLabelsInTheWebMailbox) {
    const auto rows = openGmailStatusPage();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.link);
        OpenedAddresses opened;
        QTest::mouseClick(&find<HyperlinkLabel>(row.link), Qt::LeftButton);
        ASSERT_TRUE(ui_testing::processUntil([&] { return !opened.addresses.empty(); }));
        EXPECT_THAT(opened.addresses, testing::ElementsAre(row.address));
    }
    EXPECT_THAT(rows[0].address, testing::EndsWith("#label/Skype+chats"));
    EXPECT_FALSE(wizard->button(QWizard::NextButton)->isVisible()) << "the last page";
    EXPECT_TRUE(wizard->button(QWizard::FinishButton)->isEnabled());
}

// Whether the label's text is drawn in a blue, as links are, rather than in the text colour.
bool drawnInBlue(QWidget& label) {
    const QImage image = label.grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.blue() > 150 && colour.red() < 80 && colour.green() < 80)
                return true;
        }
    return false;
}

// Links that a person sees as links, and reaches and follows without a mouse.
TEST_F(CStatusPageTest, TheLabelLinksAreBlueAndFollowedFromTheKeyboard) {
    const auto rows = openGmailStatusPage();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.link);
        auto& link = find<HyperlinkLabel>(row.link);
        EXPECT_TRUE(drawnInBlue(link));
        bool reached = false;
        for (int tab = 0; tab < 20 && !reached; ++tab) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : wizard.get(),
                            Qt::Key_Tab);
            reached = QApplication::focusWidget() == &link;
        }
        ASSERT_TRUE(reached) << "Tab never reached the link";
        OpenedAddresses opened;
        QTest::keyClick(&link, Qt::Key_Return);
        ASSERT_TRUE(ui_testing::processUntil([&] { return !opened.addresses.empty(); }));
        EXPECT_THAT(opened.addresses, testing::ElementsAre(row.address));
    }
}

TEST_F(CStatusPageTest, TheTipNamesTheIdlePeriodChosen) {
    const struct {
        const char* name;
        const char* settings;
        const char* tip;
    } rows[] = {
        {"default", "", "- Chat is saved to mailbox after 2 hours of idle time (default)"},
        {"shortest", "chat_save_period=0\n", "- Chat is saved to mailbox after 30 min of idle time"},
        {"longest", "chat_save_period=5\n", "- Chat is saved to mailbox after 12 hours of idle time"},
        {"out of range", "chat_save_period=9\n",
         "- Chat is saved to mailbox after 2 hours of idle time (default)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeSettings(std::string("[CONNECTION]\nmail_server=gmail\n[ADVANCED]\n") + row.settings);
        openWizard(COptionsWizard::statusPage);
        EXPECT_EQ(find<QLabel>("chatSavePeriodTip").text().toStdString(), row.tip);
        closeWizard();
    }
}

} // namespace
} // namespace ui
