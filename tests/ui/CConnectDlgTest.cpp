#include "ui/CConnectDlg.h"

#include "tests/ui/ModalDriving.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

using Mode = ui::CConnectDlg::Mode;
using ui_testing::whenShown;

QLabel& text(QDialog& dialog) {
    return *dialog.findChild<QLabel*>("text");
}

QProgressBar& progress(QDialog& dialog) {
    return *dialog.findChild<QProgressBar*>("progress");
}

QLabel& picture(QDialog& dialog) {
    return *dialog.findChild<QLabel*>("picture");
}

void cancel(QDialog& dialog) {
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
}

TEST(CConnectDlgTest, ShowsTheModesTextInBoldWithEitherTheMarqueeOrAPicture) {
    const struct {
        const char* name;
        Mode mode;
        const char* text;
        bool marquee;
        const char* screenshot;
    } rows[] = {
        {"mail server", Mode::mailServer, "Please wait, connecting to Mail Server...", true, nullptr},
        {"Skype access", Mode::skypeAccess,
         "Please open Skype and click 'Allow access' as shown in the picture...", false,
         "connect-dialog-skype"},
        {"browser authorisation", Mode::browserAuthorization,
         "Please click 'Grant access' in Web Browser as shown in the picture...", false,
         "connect-dialog-browser"},
    };
    ui::CConnectDlg dialog;
    QImage previousPicture;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        whenShown<ui::CConnectDlg>([&](ui::CConnectDlg& shown) {
            // An empty title would read as the program's file name in the title bar.
            EXPECT_EQ(shown.windowTitle(), "Varnolt");
            EXPECT_FALSE(shown.windowIcon().isNull());
            EXPECT_EQ(text(shown).text(), row.text);
            EXPECT_TRUE(text(shown).font().bold());
            EXPECT_EQ(progress(shown).isVisible(), row.marquee);
            EXPECT_EQ(progress(shown).maximum(), 0) << "a marquee has no range";
            EXPECT_EQ(picture(shown).isVisible(), !row.marquee);
            if (!row.marquee) {
                const QImage drawn = picture(shown).pixmap().toImage();
                EXPECT_FALSE(drawn.isNull());
                EXPECT_NE(drawn, previousPicture) << "each mode has a picture of its own";
                previousPicture = drawn;
            }
            if (row.screenshot != nullptr)
                ui_testing::screenshotOf(shown, row.screenshot);
            cancel(shown);
        });

        EXPECT_EQ(dialog.run(row.mode), QDialog::Rejected);
    }
}

TEST(CConnectDlgTest, AnotherThreadEndsItThroughAQueuedAcceptOrReject) {
    const struct {
        const char* name;
        const char* slot;
        Qt::ConnectionType connection;
        int result;
    } rows[] = {
        {"accepted", "accept", Qt::QueuedConnection, QDialog::Accepted},
        {"rejected", "reject", Qt::QueuedConnection, QDialog::Rejected},
        {"accepted while the caller waits", "accept", Qt::BlockingQueuedConnection, QDialog::Accepted},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ui::CConnectDlg dialog;
        std::jthread caller;
        whenShown<ui::CConnectDlg>([&](ui::CConnectDlg& shown) {
            caller = std::jthread(
                [&] { EXPECT_TRUE(QMetaObject::invokeMethod(&shown, row.slot, row.connection)); });
            EXPECT_TRUE(ui_testing::processUntil([&] { return !shown.isVisible(); }));
        });

        EXPECT_EQ(dialog.run(Mode::mailServer), row.result);
    }
}

TEST(CConnectDlgTest, IsCentredOnAShownOwnerElseOnTheScreensWorkArea) {
    const struct {
        const char* name;
        std::function<void(QWidget&)> prepare;
        bool onOwner;
    } rows[] = {
        {"owner shown", [](QWidget& owner) { owner.show(); }, true},
        {"owner hidden", [](QWidget&) {}, false},
        {"owner minimised", [](QWidget& owner) { owner.showMinimized(); }, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget owner;
        owner.setGeometry(60, 80, 900, 600);
        row.prepare(owner);
        ui::CConnectDlg dialog(&owner);
        QPoint centre;
        whenShown<ui::CConnectDlg>([&](ui::CConnectDlg& shown) {
            centre = shown.frameGeometry().center();
            cancel(shown);
        });

        (void)dialog.run(Mode::mailServer);

        const QPoint expected =
            row.onOwner ? owner.frameGeometry().center() : owner.screen()->availableGeometry().center();
        EXPECT_LE((centre - expected).manhattanLength(), 2)
            << "centre " << centre.x() << "," << centre.y() << " instead of " << expected.x() << ","
            << expected.y();
    }
}

} // namespace
