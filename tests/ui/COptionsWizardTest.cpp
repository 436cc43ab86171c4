#include "ui/COptionsWizard.h"

#include "tests/support/qt/OpenedAddresses.h"
#include "tests/support/run_process.h"
#include "tests/support/wait_for.h"
#include "tests/ui/WizardRig.h"
#include "ui/CAboutDlg.h"
#include "ui/CMainDlg.h"
#include "ui/TrayMenu.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <unistd.h>

namespace ui {
namespace {

using ui_testing::OpenedAddresses;

using ui_testing::processUntil;

// The tray window's wizards use the process-wide service, whose statistics child would otherwise be this
// test program itself.
class COptionsWizardTest : public ui_testing::WizardRig {
protected:
    COptionsWizardTest() {
        web::NorvaneServerImpl::instance().configure({https.baseAddress(), pingScript, {}});
    }
};

// The tray window opens the wizard itself when nothing is configured yet.
TEST_F(COptionsWizardTest, TheTrayWindowOpensTheFirstPageOnTheFirstRunAndTheLoginPageLater) {
    const struct {
        const char* name;
        bool settingsFileExists;
        int page;
        bool finishShown;
    } rows[] = {
        {"first run", false, COptionsWizard::generalPage, false},
        {"later start without an account", true, COptionsWizard::loginPage, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(settingsPath);
        if (row.settingsFileExists)
            writeSettings("[OTHER]\nshow_tray_icon=false\n");
        plugin = std::make_unique<skype::SkypeExtPlugin>(settingsPath.string());
        CMainDlg window(*plugin, [](const std::stop_token&) { return std::vector<std::string>{}; });
        int shownPage = -1;
        bool finishShown = false;
        QString title;
        ui_testing::whenShown<COptionsWizard>([&](COptionsWizard& shown) {
            shownPage = shown.currentId();
            auto* finish = shown.button(QWizard::FinishButton);
            finishShown = finish->isVisible() && finish->isEnabled();
            title = shown.currentPage()->title();
            shown.reject();
        });
        window.initialise();
        ASSERT_TRUE(processUntil([&] { return shownPage >= 0 && !QApplication::activeModalWidget(); }));
        EXPECT_EQ(shownPage, row.page);
        EXPECT_EQ(finishShown, row.finishShown);
        EXPECT_EQ(title.toStdString(), row.page == 0 ? "General settings" : "Login");
    }
}

// The tray window counts the first start before the wizard has asked: the ping waits for the answer on the
// first page. A ping allowed afterwards is what the test waits for; the first start's comes before it or
// never.
TEST_F(COptionsWizardTest, TheFirstStartIsCountedOnlyWhenTheFirstPageIsAnsweredYes) {
    const struct {
        const char* name;
        bool answer;
        std::vector<std::string> pinged;
    } rows[] = {
        {"yes", true, {"stat/first_run", "stat/marker"}},
        {"no, as offered", false, {"stat/marker"}},
    };
    web::NorvaneServerImpl& service = web::NorvaneServerImpl::instance();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(settingsPath);
        std::filesystem::remove(pingsFile);
        service.configure({https.baseAddress(), pingScript, {}});
        plugin = std::make_unique<skype::SkypeExtPlugin>(settingsPath.string());
        CMainDlg window(*plugin, [](const std::stop_token&) { return std::vector<std::string>{}; });
        bool answered = false;
        ui_testing::whenShown<COptionsWizard>([&](COptionsWizard& shown) {
            auto* question = shown.findChild<QCheckBox*>(QStringLiteral("usagePings"));
            answered = question && !question->isChecked();
            if (question)
                question->setChecked(row.answer);
            shown.next();
            shown.reject();
        });
        window.initialise();
        ASSERT_TRUE(processUntil([&] { return answered && !QApplication::activeModalWidget(); }));
        service.setPingsAllowed(true);
        service.navigate("stat/marker");
        ASSERT_TRUE(testing_support::waitFor([&] { return pings().size() >= row.pinged.size(); }));
        EXPECT_THAT(pings(), testing::UnorderedElementsAreArray(row.pinged));
    }
}

// The most settings wizards seen open at once while it runs; a second one is closed as soon as it shows,
// so that a test that fails does not hang.
class WizardCounter {
public:
    WizardCounter() {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            int open = 0;
            for (QWidget* window : QApplication::topLevelWidgets())
                open += qobject_cast<COptionsWizard*>(window) && window->isVisible() ? 1 : 0;
            most = std::max(most, open);
            if (open > 1)
                QApplication::activeModalWidget()->close();
        });
        poll_.start(5);
    }
    int most = 0;

private:
    QTimer poll_;
};

// Runs the queued calls posted so far: a marker posted now runs after them.
void runPostedCalls() {
    bool reached = false;
    QMetaObject::invokeMethod(
        qApp, [&reached] { reached = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(processUntil([&] { return reached; }));
}

// A second start posts "About...", whose "Settings" posts the settings command again; the bus can send
// the settings command itself twice. Either way the one wizard comes to the front.
TEST_F(COptionsWizardTest, SettingsWhileTheWizardIsOpenBringsThatWizardToTheFront) {
    writeSettings("[OTHER]\nshow_tray_icon=false\n[CONNECTION]\nmail_server=offline\n");
    addSkype();
    plugin = std::make_unique<skype::SkypeExtPlugin>(settingsPath.string());
    CMainDlg window(*plugin, [](const std::stop_token&) { return std::vector<std::string>{}; });
    window.initialise();
    ASSERT_TRUE(plugin->isCoreRunning());
    WizardCounter counter;
    bool stillTheOne = false;
    ui_testing::whenShown<COptionsWizard>([&](COptionsWizard& shown) {
        window.onCommand(TrayCommand::settings, COptionsWizard::loginPage);
        ui_testing::whenShown<CAboutDlg>(
            [](CAboutDlg& about) { about.findChild<QPushButton*>(QStringLiteral("settings"))->click(); });
        window.onCommand(TrayCommand::about);
        runPostedCalls();
        stillTheOne = QApplication::activeModalWidget() == &shown;
        shown.reject();
    });
    window.onCommand(TrayCommand::settings, COptionsWizard::loginPage);
    EXPECT_EQ(counter.most, 1);
    EXPECT_TRUE(stillTheOne);
}

// The login page is where a failed login opens the wizard; the pages before it are still reached by Back,
// and passing them on the way stores nothing.
TEST_F(COptionsWizardTest, AWizardOpenedOnALaterPageGoesBackToTheEarlierOnes) {
    const struct {
        const char* name;
        std::string settings;
        int startPage;
        std::vector<int> backwards;
    } rows[] = {
        {"login page",
         "",
         COptionsWizard::loginPage,
         {COptionsWizard::advancedPage, COptionsWizard::generalPage}},
        {"offline status page",
         "[CONNECTION]\nmail_server=offline\n",
         COptionsWizard::offlineStatusPage,
         {COptionsWizard::loginPage, COptionsWizard::advancedPage, COptionsWizard::generalPage}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeSettings(row.settings);
        openWizard(row.startPage);
        EXPECT_EQ(wizard->currentId(), row.startPage);
        EXPECT_TRUE(wizard->button(QWizard::BackButton)->isVisible());
        EXPECT_EQ(wizard->button(QWizard::NextButton)->isVisible(),
                  row.startPage != COptionsWizard::offlineStatusPage);
        for (const int page : row.backwards) {
            wizard->button(QWizard::BackButton)->click();
            EXPECT_EQ(wizard->currentId(), page);
        }
        EXPECT_EQ(plugin->properties().getCallBookmark(), runtime::time{}) << "the general page stored";
        EXPECT_FALSE(plugin->isCoreRunning()) << "the login page tested";
        closeWizard();
    }
}

TEST_F(COptionsWizardTest, PagesFollowInTheirOrderWithTheirTitles) {
    writeSettings("[CONNECTION]\nmail_server=offline\n");
    openWizard();
    EXPECT_EQ(wizard->windowTitle().toStdString(), "Varnolt");
    const char* titles[] = {"General settings", "Advanced settings", "Login", "Status", "Status"};
    for (int page = 0; page <= COptionsWizard::offlineStatusPage; ++page)
        EXPECT_EQ(wizard->page(page)->title().toStdString(), titles[page]) << page;
    EXPECT_EQ(wizard->page(COptionsWizard::loginPage)->subTitle().toStdString(),
              "Please specify correct login information to save Skype recordings to your mailbox.");
}

TEST_F(COptionsWizardTest, AStartPageOutOfRangeIsIgnored) {
    writeSettings("");
    for (const int page : {-1, 5}) {
        openWizard(page);
        EXPECT_EQ(wizard->currentId(), COptionsWizard::generalPage) << page;
        closeWizard();
    }
}

TEST_F(COptionsWizardTest, HelpOpensTheSettingsHelpPage) {
    writeSettings("");
    openWizard();
    OpenedAddresses opened;
    wizard->button(QWizard::HelpButton)->click();
    ASSERT_TRUE(processUntil([&] { return !opened.addresses.empty(); }));
    EXPECT_THAT(opened.addresses, testing::ElementsAre(skype::SkypeExtPlugin::settingsHelpAddress()));
}

// Every page as a user sees it at the scale this program runs with, no text cut short.
TEST_F(COptionsWizardTest, EveryPageShowsItsTextsWhole) {
    writeSettings("[CONNECTION]\nmail_server=gmail\n");
    const char* scale = std::getenv("QT_SCALE_FACTOR");
    const std::string suffix = scale && std::string(scale) == "2" ? "-200" : "-100";
    const char* names[] = {"general", "advanced", "login", "status", "offline-status"};
    for (int page = 0; page <= COptionsWizard::offlineStatusPage; ++page) {
        SCOPED_TRACE(names[page]);
        openWizard(page);
        EXPECT_THAT(ui_testing::clippedTexts(*wizard), testing::IsEmpty());
        ui_testing::screenshotOf(*wizard, std::string("wizard-") + names[page] + suffix);
        closeWizard();
    }
}

// Alt and a letter reach one control on every page, the wizard's own buttons included.
TEST_F(COptionsWizardTest, EveryPageGivesEachAltKeyToOneControl) {
    writeSettings("[CONNECTION]\nmail_server=custom\n[HISTORY]\nbookmark=2024-03-05 13:02:00.000\n");
    const char* names[] = {"general", "advanced", "login", "status", "offline-status"};
    for (int page = 0; page <= COptionsWizard::offlineStatusPage; ++page) {
        SCOPED_TRACE(names[page]);
        openWizard(page);
        EXPECT_THAT(ui_testing::mnemonicProblems(*wizard), testing::IsEmpty());
        closeWizard();
    }
}

// Qt takes the scale when the application starts, so the pages are shown again by a second run of this
// program with the scale doubled.
TEST_F(COptionsWizardTest, EveryPageShowsItsTextsWholeAtDoubleScale) {
    if (std::getenv("QT_SCALE_FACTOR"))
        GTEST_SKIP() << "this run is the doubled one";
    ASSERT_EQ(::setenv("QT_SCALE_FACTOR", "2", 1), 0);
    const auto result =
        testing_support::runProcess({std::filesystem::read_symlink("/proc/self/exe").string(),
                                     "--gtest_filter=COptionsWizardTest.EveryPageShowsItsTextsWhole"});
    ::unsetenv("QT_SCALE_FACTOR");
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

} // namespace
} // namespace ui
