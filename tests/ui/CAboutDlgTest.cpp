/*
 * Drives the About dialog the way a user would and checks its texts, its buttons and the addresses
 * it opens. Each test builds the dialog over a plugin, arranges with whenShown what is to happen
 * once it is visible, and only then calls exec, which blocks until the dialog closes. The fixture
 * supplies the shared parts: a spy that records opened addresses and a callback that counts
 * requests for the settings.
 */
#include "ui/CAboutDlg.h"

#include "runtime/product.h"
#include "tests/plugin/SkypeExtPluginRig.h"
#include "tests/ui/ModalDriving.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using ui_testing::whenShown;

// Looks the button up by its object name. The name must exist in the dialog, as the result is
// dereferenced directly.
QPushButton& button(QDialog& dialog, const char* name) {
    return *dialog.findChild<QPushButton*>(name);
}

void closeWithTheCloseButton(QDialog& dialog) {
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close)->click();
}

// Collects labels at every depth below the dialog, as findChildren searches recursively by
// default.
std::vector<std::string> labelTexts(QDialog& dialog) {
    std::vector<std::string> texts;
    for (const auto* label : dialog.findChildren<QLabel*>())
        texts.push_back(label->text().toStdString());
    return texts;
}

// The dialog over the real Skype plugin in offline mode, with the addresses it opens kept instead of
// being handed to the desktop.
class CAboutDlgTest : public skype_testing::SkypeExtPluginRig {
protected:
    void SetUp() override {
        useOfflineMode();
        // QDesktopServices calls a handler's method by name with the address; the signal of a text
        // browser serves, so that a spy sees every address opened.
        for (const char* scheme : {"mailto", "https"})
            QDesktopServices::setUrlHandler(scheme, &addressCatcher_, "anchorClicked");
    }
    void TearDown() override {
        // URL handlers are registered for the whole process and point to this fixture's text
        // browser, so they must go before the fixture is destroyed.
        for (const char* scheme : {"mailto", "https"})
            QDesktopServices::unsetUrlHandler(scheme);
        SkypeExtPluginRig::TearDown();
    }

    // Creates the plugin without starting it, for the case in which the core has never run.
    void createPlugin() { plugin = std::make_unique<skype::SkypeExtPlugin>(settingsPath.string(), timings); }

    QTextBrowser addressCatcher_;
    // Must stay below the text browser: members are initialised in the order of declaration, and
    // the spy connects to the browser as it is built.
    QSignalSpy openedAddresses{&addressCatcher_, &QTextBrowser::anchorClicked};
    int settingsOpened = 0;
    std::function<void()> openSettings = [this] { ++settingsOpened; };
};

TEST_F(CAboutDlgTest, ShowsTheProductVersionSupportAddressAndNotice) {
    startPlugin();
    ui::CAboutDlg dialog(*plugin, openSettings);
    // Arranged before exec because these checks run inside the dialog's own event loop, and one of
    // them has to close the dialog for exec to return.
    whenShown<ui::CAboutDlg>([&](ui::CAboutDlg& shown) {
        EXPECT_EQ(shown.windowTitle(), "About Varnolt");
        // Only these texts have to be present; further labels and their order do not matter.
        EXPECT_THAT(labelTexts(shown), testing::IsSupersetOf({"Version 2.4 (build 3)",
                                                              "Any question/bug report? Please e-mail us at ",
                                                              "support@varnolt.example"}));
        EXPECT_FALSE(shown.findChild<QLabel*>("notice")->text().isEmpty());
        EXPECT_FALSE(shown.findChild<QLabel*>("picture")->pixmap().isNull());
        EXPECT_TRUE(button(shown, "help").isEnabled());
        ui_testing::screenshotOf(shown, "about-dialog");
        closeWithTheCloseButton(shown);
    });

    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(settingsOpened, 0);
    EXPECT_EQ(openedAddresses.count(), 0);
}

TEST_F(CAboutDlgTest, OffersSettingsOnlyWhileTheCoreRuns) {
    // Each row brings the plugin into a state of its own. The last one tells a stopped core from
    // one that never started, and both must leave the button disabled.
    const struct {
        const char* name;
        std::function<void()> prepare;
        bool enabled;
    } rows[] = {
        {"core running", [this] { startPlugin(); }, true},
        {"plugin never started", [this] { createPlugin(); }, false},
        {"plugin stopped",
         [this] {
             startPlugin();
             plugin->stop();
         },
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.prepare();
        ui::CAboutDlg dialog(*plugin, openSettings);
        whenShown<ui::CAboutDlg>([&](ui::CAboutDlg& shown) {
            EXPECT_EQ(button(shown, "settings").isEnabled(), row.enabled);
            closeWithTheCloseButton(shown);
        });

        (void)dialog.exec();
        plugin.reset();
    }
}

// The wizard runs from the tray window's own loop: run inside this dialog's, it would keep the dialog's
// loop open until the wizard closes, and a second About could not be shown meanwhile.
TEST_F(CAboutDlgTest, SettingsHandsOverToTheTrayWindowOnceClosed) {
    startPlugin();
    bool closed = false;
    bool openedWhileOpen = false;
    ui::CAboutDlg dialog(*plugin, [&] {
        // The flag turns true only after exec has returned, so a callback made from inside the
        // dialog's loop would be recorded as opened too early.
        openedWhileOpen = !closed;
        ++settingsOpened;
    });
    whenShown<ui::CAboutDlg>([&](ui::CAboutDlg& shown) { button(shown, "settings").click(); });

    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    closed = true;
    // The callback may still be pending when exec returns, so events are processed until it
    // arrives. The wait ends at the first call, and the next check shows that there was just one.
    ASSERT_TRUE(ui_testing::processUntil([&] { return settingsOpened > 0; }));
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_FALSE(openedWhileOpen);
}

TEST_F(CAboutDlgTest, LinksAndHelpOpenTheirAddressesAndKeepTheDialogOpen) {
    const struct {
        const char* name;
        std::function<void(QDialog&)> click;
        const char* address;
    } rows[] = {
        {"support address",
         [](QDialog& d) { QTest::mouseClick(d.findChild<QLabel*>("support"), Qt::LeftButton); },
         "mailto:support@varnolt.example"},
        {"notice", [](QDialog& d) { QTest::mouseClick(d.findChild<QLabel*>("notice"), Qt::LeftButton); },
         runtime::product::noticePage},
        {"Help button", [](QDialog& d) { button(d, "help").click(); }, runtime::product::aboutHelpPage},
    };
    startPlugin();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The spy lives as long as the fixture, so without this the second row would count the
        // first row's address as well.
        openedAddresses.clear();
        ui::CAboutDlg dialog(*plugin, openSettings);
        whenShown<ui::CAboutDlg>([&](ui::CAboutDlg& shown) {
            row.click(shown);
            // Shows that the click itself did not close the dialog, so the Rejected result below
            // comes from the Close button.
            EXPECT_TRUE(shown.isVisible());
            closeWithTheCloseButton(shown);
        });

        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        ASSERT_EQ(openedAddresses.count(), 1);
        // The first index picks the recorded signal, the second its argument, which is the
        // address.
        EXPECT_EQ(openedAddresses.at(0).at(0).toUrl(), QUrl(row.address));
    }
    EXPECT_EQ(settingsOpened, 0);
}

} // namespace
