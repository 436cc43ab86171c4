#include "ui/CMainDlg.h"

#include "core/CallRecord.h"
#include "core/TrayIndicator.h"
#include "plugin/SkypeExtPlugin.h"
#include "runtime/base64.h"
#include "sim/SkypeSimulator.h"
#include "skype/RecordRules.h"
#include "skype/SkypeProperties.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/DBusSession.h"
#include "tests/support/DovecotServer.h"
#include "tests/support/XvfbDisplay.h"
#include "tests/support/qt/OpenedAddresses.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"
#include "ui/CCallNotesDlg.h"
#include "ui/CConnectDlg.h"
#include "ui/COptionsWizard.h"
#include "ui/ChildProgram.h"
#include "ui/TrayIcons.h"
#include "web/NorvaneServerImpl.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyleHints>
#include <QSystemTrayIcon>
#include <QTimer>
#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ui {
namespace {

using testing_support::waitFor;
using ui_testing::OpenedAddresses;

constexpr int32_t bobCall = 8;

void callWithBob(sim::SkypeState& state) {
    state.addUser({"me", "Me Myself"});
    state.addUser({"bob", "Bob Builder"});
    state.setCurrentUser("me");
    sim::Call call;
    call.id = bobCall;
    call.partnerHandle = "bob";
    call.partnerDisplayName = "Bob Builder";
    call.type = sim::CallType::OutgoingP2p;
    state.addCall(call);
}

// Waits while the window's thread goes on handling its events.
template <class Predicate> bool eventually(Predicate predicate) {
    return waitFor([&] {
        QApplication::processEvents();
        return predicate();
    });
}

// Runs act on the next modal window once it shows, from inside that window's own event loop, while the
// returned poll lives.
[[nodiscard]] std::unique_ptr<QTimer> onNextModal(std::function<void(QWidget&)> act) {
    auto poll = std::make_unique<QTimer>();
    QObject::connect(poll.get(), &QTimer::timeout, poll.get(), [timer = poll.get(), act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        act(*modal);
    });
    poll->start(10);
    return poll;
}

void clickButton(QWidget& window, const QString& text) {
    for (auto* button : window.findChildren<QAbstractButton*>()) {
        if (button->text() == text) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no button " << text.toStdString();
}

// What a message box showed before the test answered it.
struct ShownBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Counts the message boxes that show with a text.
class BoxCounter : public QObject {
public:
    explicit BoxCounter(QString text) : text_(std::move(text)) { qApp->installEventFilter(this); }
    ~BoxCounter() override { qApp->removeEventFilter(this); }
    [[nodiscard]] int count() const { return count_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box && event->type() == QEvent::Show && box->text() == text_)
            ++count_;
        return false;
    }

private:
    QString text_;
    int count_ = 0;
};

// The top-level balloon that the tray icon shows where the desktop has no notification service.
[[nodiscard]] QWidget* shownBalloon() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->inherits("QBalloonTip"))
            return window;
    }
    return nullptr;
}

// Stand-ins for the desktop's programs (xdg-open, xdg-email) on a PATH of their own while this lives. A
// stand-in appends its arguments, one a line, to <name>.args; a waiting one first waits, at most half a
// minute, until release() and writes <name>.ended then. Only the shell's own commands work on that PATH.
class StandInPrograms {
public:
    StandInPrograms() {
        if (const char* path = std::getenv("PATH"))
            previousPath_ = path;
        setenv("PATH", bin_.path().c_str(), 1);
    }
    ~StandInPrograms() { setenv("PATH", previousPath_.c_str(), 1); }
    StandInPrograms(const StandInPrograms&) = delete;
    StandInPrograms& operator=(const StandInPrograms&) = delete;

    void install(const std::string& name, int status, bool waiting = false) const {
        std::filesystem::remove(ended(name));
        std::ofstream script(bin_ / name);
        script << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << arguments(name).string() << "'\n";
        if (waiting)
            script << "i=0\nwhile [ $i -lt 300 ] && [ ! -e '" << (bin_ / "release").string()
                   << "' ]; do i=$((i+1)); /bin/sleep 0.1; done\n: > '" << ended(name).string() << "'\n";
        script << "exit " << status << "\n";
        script.close();
        std::filesystem::permissions(bin_ / name, std::filesystem::perms::owner_all);
    }
    void remove(const std::string& name) const { std::filesystem::remove(bin_ / name); }
    void release() const { std::ofstream(bin_ / "release") << ""; }
    [[nodiscard]] std::vector<std::string> argumentsOf(const std::string& name) const {
        std::ifstream input(arguments(name));
        std::vector<std::string> lines;
        for (std::string line; std::getline(input, line);)
            lines.push_back(line);
        return lines;
    }
    [[nodiscard]] bool hasEnded(const std::string& name) const {
        return std::filesystem::exists(ended(name));
    }

private:
    [[nodiscard]] std::filesystem::path arguments(const std::string& name) const {
        return bin_ / (name + ".args");
    }
    [[nodiscard]] std::filesystem::path ended(const std::string& name) const {
        return bin_ / (name + ".ended");
    }

    testing_support::temp_dir bin_;
    std::string previousPath_;
};

// Hears the end of the program that the window has started, taken before the window handles more events.
class ChildEnd {
public:
    explicit ChildEnd(const QObject& window) {
        const auto programs = window.findChildren<ChildProgram*>();
        EXPECT_EQ(programs.size(), 1) << "the window follows one program";
        if (!programs.isEmpty())
            QObject::connect(programs.front(), &ChildProgram::ended, &receiver_, [this] { ended_ = true; });
    }
    [[nodiscard]] bool wait() {
        return waitFor([&] {
            QApplication::processEvents();
            return ended_;
        });
    }

private:
    QObject receiver_;
    bool ended_ = false;
};

[[nodiscard]] QStringList textsOf(const QWidget& window) {
    QStringList texts;
    for (const QLabel* label : window.findChildren<QLabel*>())
        texts.append(label->text());
    return texts;
}

// The tray window over the real plugin with its settings file, the Skype side on a private bus; the tray
// indicator, one per process, starts each test in its initial state.
class CMainDlgTest : public testing::Test {
protected:
    // The settings wizard has tests of its own; here it is closed as soon as it shows.
    CMainDlgTest() {
        QObject::connect(&wizardCloser, &QTimer::timeout, [] {
            if (auto* wizard = qobject_cast<COptionsWizard*>(QApplication::activeModalWidget()))
                wizard->reject();
        });
        wizardCloser.start(10);
        // Statistics pings start "<program> -navigate <path>": here a script that writes the path down.
        std::ofstream(pingScript) << "#!/bin/sh\necho \"$2\" >> '" << pingsFile.string() << "'\n";
        std::filesystem::permissions(pingScript, std::filesystem::perms::owner_all);
        web::NorvaneServerImpl::instance().configure(
            {web::service_addresses::defaultServiceBase, pingScript, {}});
    }
    void SetUp() override { resetIndicator(); }
    void TearDown() override { closeWindow(); }

    static void resetIndicator() {
        core::TrayIndicator& indicator = core::TrayIndicator::instance();
        indicator.setSkypeConnected(false);
        indicator.setMailConnected(false);
        indicator.setRecording(false);
        indicator.setCallActive(false);
        while (indicator.state() == 3)
            indicator.endSaving();
        (void)indicator.tick();
    }

    // The settings file: the call history section with the call folder, then the given lines.
    void writeSettings(const std::string& lines, const std::string& callHistory = {}) const {
        std::ofstream(settingsPath) << "[CALL_HISTORY]\ncall_folder=" << callFolder.string() << "\n"
                                    << callHistory << lines;
    }
    // A mailbox that the program counts as configured, stored through the debugging file.
    [[nodiscard]] std::string configuredFileServer() const {
        return "[LOGIN]\nuser=me@example.com\n[DEBUG]\noutfile=" + (folder / "chats.txt").string() + "\n";
    }

    // prepare changes the settings before the window reads them.
    void openWindow(bool initialise = true, const std::function<void(core::Properties&)>& prepare = {}) {
        plugin = std::make_unique<skype::SkypeExtPlugin>(settingsPath.string());
        if (prepare)
            prepare(plugin->properties());
        window = std::make_unique<CMainDlg>(
            *plugin, [](const std::stop_token&) { return std::vector<std::string>{}; });
        if (initialise) {
            window->initialise();
            // Lets the settings wizard that the start may post open and close before the test goes on.
            QApplication::processEvents();
        }
    }
    void closeWindow() {
        window.reset();
        plugin.reset();
        clients.clear();
    }

    // A simulated Skype client with a call to Bob, attached to the running plugin.
    sim::SkypeSimulator& attachSkype() {
        auto& client = *clients.emplace_back(std::make_unique<sim::SkypeSimulator>());
        client.updateState(callWithBob);
        client.broadcastApiAvailable();
        EXPECT_TRUE(eventually([] { return core::TrayIndicator::instance().state() == 5; }));
        return client;
    }

    [[nodiscard]] QSystemTrayIcon& trayIcon() const {
        return *window->findChild<QSystemTrayIcon*>(QStringLiteral("trayIcon"));
    }
    [[nodiscard]] QMenu& menu() const { return *trayIcon().contextMenu(); }
    [[nodiscard]] QAction& action(int id) const {
        return *menu().findChild<QAction*>(QStringLiteral("command%1").arg(id));
    }
    [[nodiscard]] bool trayShows(int resource) const {
        return trayIcon().icon().pixmap(22).toImage() == TrayIcons::icon(resource).pixmap(22).toImage();
    }

    // Runs the command and answers the message box it shows with OK; what the box showed, if any.
    std::optional<ShownBox> answerBoxOf(const std::function<void()>& command) {
        std::optional<ShownBox> shown;
        const auto poll = onNextModal([&shown](QWidget& modal) {
            auto* box = qobject_cast<QMessageBox*>(&modal);
            if (box)
                shown = ShownBox{box->windowTitle(), box->text(), box->icon()};
            modal.close();
        });
        command();
        EXPECT_TRUE(eventually([&] { return shown.has_value(); }));
        return shown;
    }

    QTimer wizardCloser;
    testing_support::CapturedLog log;
    testing_support::temp_dir folder;
    const std::filesystem::path pingScript = folder / "navigate.sh";
    const std::filesystem::path pingsFile = folder / "pings.txt";
    const std::filesystem::path settingsPath = folder / "varnolt.ini";
    const std::filesystem::path callFolder = folder / "calls";
    testing_support::DBusSession bus;
    std::vector<std::unique_ptr<sim::SkypeSimulator>> clients;
    std::unique_ptr<skype::SkypeExtPlugin> plugin;
    std::unique_ptr<CMainDlg> window;
};

TEST_F(CMainDlgTest, TheTrayIconFollowsTheIndicator) {
    writeSettings("");
    openWindow();
    EXPECT_EQ(window->windowTitle().toStdString(), "Varnolt: Main Window");
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(trayIcon().isVisible());

    core::TrayIndicator& indicator = core::TrayIndicator::instance();
    const struct {
        const char* name;
        std::function<void()> change;
        int icon;
        const char* tooltip;
    } rows[] = {
        {"no Skype", [] {}, 114, "Varnolt\nStatus: No connection to Skype"},
        {"Skype connected", [&] { indicator.setSkypeConnected(true); }, 114,
         "Varnolt\nStatus: No connection to Mail Server"},
        {"mail server connected", [&] { indicator.setMailConnected(true); }, 2, "Varnolt\nStatus: Idle"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.change();
        EXPECT_TRUE(eventually([&] { return trayShows(row.icon) && trayIcon().toolTip() == row.tooltip; }))
            << trayIcon().toolTip().toStdString();
    }

    indicator.beginSaving();
    const std::string progress(200, 'x');
    indicator.setProgressText(progress);
    EXPECT_TRUE(eventually([&] {
        return trayIcon().toolTip().toStdString() == ("Varnolt\nStatus: " + progress).substr(0, 126);
    })) << "cut to the shell's limit";
    for (const int frame : {115, 116, 123, 124, 125, 126, 122})
        EXPECT_TRUE(eventually([&] { return trayShows(frame); })) << "saving frame " << frame;
    indicator.endSaving();
    EXPECT_TRUE(eventually([&] { return trayShows(2); }));
}

// Widgets are polished as soon as they exist, which loads fonts and styles: a program sitting in the tray
// builds no window it does not show.
TEST_F(CMainDlgTest, AtRestInTheTrayNoHiddenWindowIsBuilt) {
    writeSettings("");
    openWindow();
    core::TrayIndicator::instance().setSkypeConnected(true);
    core::TrayIndicator::instance().setMailConnected(true);
    ASSERT_TRUE(eventually([&] { return trayShows(2); }));
    for (const QWidget* widget : QApplication::allWidgets()) {
        EXPECT_FALSE(widget->inherits("ui::CAboutDlg")) << "the About dialog waits for its command";
        EXPECT_FALSE(widget->inherits("ui::TrayStandIn")) << "a tray host is there";
    }
}

// A tray program that is left alone should not wake four times a second: the poll rests while nothing
// moves, and a change from the engine is shown at once all the same.
TEST_F(CMainDlgTest, ThePollRestsWhileNothingMovesAndAChangeIsShownAtOnce) {
    writeSettings("");
    openWindow();
    const auto& poll = *window->findChild<QTimer*>(QStringLiteral("trayPoll"));
    core::TrayIndicator& indicator = core::TrayIndicator::instance();
    indicator.setSkypeConnected(true);
    indicator.setMailConnected(true);
    ASSERT_TRUE(eventually([&] { return trayShows(2) && poll.interval() == CMainDlg::restPeriodMs; }));

    const struct {
        const char* name;
        std::function<void()> change;
        int shownIcon;
        int period;
    } rows[] = {
        {"saving animates", [&] { indicator.beginSaving(); }, 116, CMainDlg::tickPeriodMs},
        {"saving ends", [&] { indicator.endSaving(); }, 2, CMainDlg::restPeriodMs},
        {"a call", [&] { indicator.setCallActive(true); }, 2, CMainDlg::tickPeriodMs},
        {"the call ends", [&] { indicator.setCallActive(false); }, 2, CMainDlg::restPeriodMs},
        {"the mailbox lost", [&] { indicator.setMailConnected(false); }, 114, CMainDlg::restPeriodMs},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.change();
        EXPECT_TRUE(eventually([&] { return trayShows(row.shownIcon) && poll.interval() == row.period; }))
            << poll.interval();
    }
}

TEST_F(CMainDlgTest, TheServerViewOpensTheMailboxSearchOrTheRecordings) {
    std::filesystem::create_directories(callFolder);
    const std::string search =
        "https://mail.google.com/mail/#search/label%3Askype-chats+OR+label%3Askype-calls";
    const struct {
        const char* name;
        std::function<void()> open;
        std::vector<std::string> addresses;
        std::vector<std::string> folders; // given to xdg-open
    } rows[] = {
        {"double click, Gmail",
         [this] { emit trayIcon().activated(QSystemTrayIcon::DoubleClick); },
         {search},
         {}},
        {"this PC", [this] { action(40020).trigger(); }, {}, {callFolder.string()}},
        {"a contact's past conversations",
         [this] {
             std::thread([this] { window->onMenuItemClicked("varnoltmenu2", "bob", nullptr); }).join();
         },
         {search + "+from%3Abob"},
         {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const StandInPrograms programs;
        programs.install("xdg-open", 0);
        writeSettings("");
        openWindow();
        OpenedAddresses opened;
        row.open();
        EXPECT_TRUE(eventually(
            [&] { return !opened.addresses.empty() || !programs.argumentsOf("xdg-open").empty(); }));
        EXPECT_EQ(opened.addresses, row.addresses);
        EXPECT_EQ(programs.argumentsOf("xdg-open"), row.folders);
        closeWindow();
    }
}

// The default item is the server view, greyed without a web mailbox.
TEST_F(CMainDlgTest, ADoubleClickRunsTheDefaultItemOnlyWhenItIsEnabled) {
    std::filesystem::create_directories(callFolder);
    const struct {
        const char* name;
        std::string settings;
        std::vector<std::string> addresses;
    } rows[] = {
        {"Gmail", "", {"https://mail.google.com/mail/#search/label%3Askype-chats+OR+label%3Askype-calls"}},
        {"no mailbox", "[CONNECTION]\nmail_server=offline\n", {}},
        {"custom IMAP server", "[CONNECTION]\nmail_server=custom\n", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const StandInPrograms programs;
        programs.install("xdg-open", 0);
        writeSettings(row.settings);
        openWindow();
        OpenedAddresses opened;
        emit trayIcon().activated(QSystemTrayIcon::DoubleClick);
        // Opening the recordings afterwards shows whether the greyed item opened them too: both start the
        // folder opener before they return.
        action(40020).trigger();
        ChildEnd opener(*window);
        EXPECT_EQ(opened.addresses, row.addresses);
        ASSERT_TRUE(opener.wait());
        EXPECT_EQ(programs.argumentsOf("xdg-open"), std::vector<std::string>{callFolder.string()});
        closeWindow();
    }
}

// A click opens the menu once it is clear that no second click follows; a double click opens no menu.
TEST_F(CMainDlgTest, ALeftClickOnTheTrayIconOpensTheMenu) {
    // A short double-click time of the desktop's, back to the desktop's own whatever the test's outcome.
    const struct ShortDoubleClick {
        QStyleHints& hints = *QGuiApplication::styleHints();
        const int desktops = hints.mouseDoubleClickInterval();
        ShortDoubleClick() { hints.setMouseDoubleClickInterval(20); }
        ~ShortDoubleClick() { hints.setMouseDoubleClickInterval(desktops); }
    } shortDoubleClick;
    writeSettings("[CONNECTION]\nmail_server=custom\n");
    openWindow();
    int shown = 0;
    QObject::connect(&menu(), &QMenu::aboutToShow, [&shown] { ++shown; });

    emit trayIcon().activated(QSystemTrayIcon::Trigger);
    emit trayIcon().activated(QSystemTrayIcon::DoubleClick);
    emit trayIcon().activated(QSystemTrayIcon::Trigger);

    ASSERT_TRUE(eventually([&] { return menu().isVisible(); }));
    EXPECT_EQ(shown, 1) << "the double click's own first click opened no menu";
    EXPECT_FALSE(action(40021).isEnabled()) << "the menu was brought up to date";
    menu().hide();
}

TEST_F(CMainDlgTest, MissingRecordingsAreReported) {
    writeSettings("");
    openWindow();
    const auto shown = answerBoxOf([this] { action(40020).trigger(); });
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text.toStdString(), "Call recordings not found");
    EXPECT_EQ(shown->icon, QMessageBox::Critical);
}

TEST_F(CMainDlgTest, ARecordingsFolderThatCannotBeOpenedSaysWhy) {
    const std::filesystem::path tooLong = folder / std::string(300, 'n');
    const struct {
        const char* name;
        std::filesystem::path folder;
        std::optional<int> opener; // none: no xdg-open
        std::string reason;
    } rows[] = {
        {"no folder opener", callFolder, std::nullopt, "Can't run xdg-open: No such file or directory"},
        {"no file manager", callFolder, 3, "xdg-open error 3: no program that opens folders was found"},
        {"the file manager fails", callFolder, 4, "xdg-open error 4: the program that opens folders failed"},
        {"a folder that cannot be looked at", tooLong, 0, "File name too long"},
    };
    std::filesystem::create_directories(callFolder);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const StandInPrograms programs;
        if (row.opener)
            programs.install("xdg-open", *row.opener);
        std::ofstream(settingsPath) << "[CALL_HISTORY]\ncall_folder=" << row.folder.string() << "\n";
        openWindow();
        const auto shown = answerBoxOf([this] { action(40020).trigger(); });
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->text.toStdString(),
                  "Could not open the call recordings folder " + row.folder.string() + ":\n" + row.reason);
        EXPECT_EQ(shown->icon, QMessageBox::Critical);
        closeWindow();
    }
}

TEST_F(CMainDlgTest, AFailedForwardingShowsABalloonThatOpensNothing) {
    std::filesystem::create_directories(callFolder);
    writeSettings("");
    openWindow();
    OpenedAddresses opened;
    const std::string error = "550 " + std::string(300, 'r');
    std::thread([&] { window->onForwardFailed(error); }).join();
    QWidget* balloon = nullptr;
    ASSERT_TRUE(eventually([&] { return (balloon = shownBalloon()) != nullptr; }));
    EXPECT_TRUE(textsOf(*balloon).contains(QStringLiteral("Mail forwarding")));
    EXPECT_TRUE(textsOf(*balloon).contains(QString::fromStdString(error.substr(0, 255))))
        << "cut to the shell's limit";

    emit trayIcon().messageClicked();
    emit trayIcon().activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(eventually([&] { return !opened.addresses.empty(); }));
    EXPECT_EQ(opened.addresses.size(), 1u) << "only the double click opened something";
}

TEST_F(CMainDlgTest, WithoutTheTrayIconSettingNoIconShows) {
    writeSettings("[OTHER]\nshow_tray_icon=false\n");
    openWindow();
    EXPECT_TRUE(eventually([&] { return log.contains("I CMainDlg::runSettingsWizard() start page 2"); }));
    EXPECT_FALSE(trayIcon().isVisible()) << "also after the settings";
}

TEST_F(CMainDlgTest, TheMenuTextsAndGreyingFollowTheStateAndTheMailbox) {
    core::TrayIndicator& indicator = core::TrayIndicator::instance();
    const auto connected = [&] {
        indicator.setSkypeConnected(true);
        indicator.setMailConnected(true);
    };
    const auto inACall = [&] {
        connected();
        indicator.setCallActive(true);
    };
    const struct {
        const char* name;
        std::string settings;
        bool initialise;
        std::function<void()> state;
        const char* recordingText;
        bool recordingEnabled;
        bool serverEnabled;
        bool settingsEnabled;
    } rows[] = {
        {"idle", "", true, connected, "Stop recording", false, true, true},
        {"call in progress", "", true, inACall, "Start recording", true, true, true},
        {"recording", "", true,
         [&] {
             inACall();
             indicator.setRecording(true);
         },
         "Stop recording", true, true, true},
        {"saving during a call", "", true,
         [&] {
             inACall();
             indicator.beginSaving();
         },
         "Start recording", true, true, true},
        {"call without the mail server", "", true,
         [&] {
             indicator.setSkypeConnected(true);
             indicator.setCallActive(true);
         },
         "Start recording", true, true, true},
        {"recording without the mail server", "", true,
         [&] {
             indicator.setSkypeConnected(true);
             indicator.setCallActive(true);
             indicator.setRecording(true);
         },
         "Stop recording", true, true, true},
        {"call before the initialisation", "", false, inACall, "Stop recording", false, true, false},
        {"custom IMAP server", "[CONNECTION]\nmail_server=custom\n", true, connected, "Stop recording", false,
         false, true},
        {"no mailbox", "[CONNECTION]\nmail_server=offline\n", true, connected, "Stop recording", false, false,
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        resetIndicator();
        writeSettings(row.settings);
        openWindow(row.initialise);
        row.state();
        menu().popup(QPoint(600, 40));
        ASSERT_TRUE(eventually([&] { return menu().isVisible(); }));
        EXPECT_EQ(action(40018).text().toStdString(), row.recordingText);
        EXPECT_EQ(action(40018).isEnabled(), row.recordingEnabled);
        EXPECT_EQ(action(40021).isEnabled(), row.serverEnabled);
        EXPECT_EQ(action(40002).isEnabled(), row.settingsEnabled);
        for (const int always : {40020, 40024, 57664, 40017, 57665})
            EXPECT_TRUE(action(always).isEnabled()) << always;
        menu().hide();
        closeWindow();
    }
}

TEST_F(CMainDlgTest, TheMenuListsItsCommandsInOrderWithTheServerViewAsDefault) {
    writeSettings("");
    openWindow();
    core::TrayIndicator::instance().setSkypeConnected(true);
    core::TrayIndicator::instance().setMailConnected(true);
    core::TrayIndicator::instance().setCallActive(true);
    std::vector<std::string> texts;
    for (const QAction* item : menu().actions())
        texts.push_back(item->isSeparator() ? "-" : item->text().toStdString());
    EXPECT_THAT(texts, testing::ElementsAre("Conversations on Server...", "Conversations on this PC...",
                                            "Save active chats now", "-", "Stop recording", "-",
                                            "Settings...", "About...", "Report a problem...", "-", "E&xit"));
    EXPECT_EQ(menu().defaultAction(), &action(40021));
    EXPECT_FALSE(action(40021).icon().isNull());

    // Under the tray host's panel at the screen's top right, where the icon sits.
    const QRect screen = QApplication::primaryScreen()->geometry();
    menu().popup(QPoint(screen.right() - menu().sizeHint().width(), 24));
    ASSERT_TRUE(eventually([&] { return menu().isVisible(); }));
    menu().setActiveAction(&action(40018));
    EXPECT_TRUE(eventually([&] { return action(40018).text() == "Start recording"; }));
    QApplication::processEvents();
    testing_support::screenshot("tray-menu");
    menu().hide();
}

TEST_F(CMainDlgTest, AskMeForRecordingAsksOncePerCall) {
    writeSettings("[CONNECTION]\nmail_server=offline\n[OTHER]\nrecording_mode=confirm\n");
    openWindow();
    auto& skype = attachSkype();
    const BoxCounter questions(QStringLiteral("Would you like to record this call?"));
    std::optional<ShownBox> question;
    const auto poll = onNextModal([&question](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        ASSERT_TRUE(box);
        question = ShownBox{box->windowTitle(), box->text(), box->icon()};
        box->button(QMessageBox::Yes)->click();
    });
    skype.sendCallStatus(bobCall, sim::CallStatus::InProgress);
    ASSERT_TRUE(eventually([] { return core::TrayIndicator::instance().state() == 2; }))
        << "Yes starts recording";
    ASSERT_TRUE(question);
    EXPECT_EQ(question->caption.toStdString(), "Varnolt");
    EXPECT_EQ(question->icon, QMessageBox::Question);

    // Stopping and starting by hand leaves the question answered for this call.
    for (const int expectedState : {4, 2, 4}) {
        window->onCommand(40018);
        ASSERT_TRUE(eventually([&] { return core::TrayIndicator::instance().state() == expectedState; }));
        ASSERT_TRUE(eventually([&] { return trayShows(expectedState == 2 ? 128 : 2); }));
        QApplication::processEvents();
    }
    EXPECT_EQ(questions.count(), 1);
    skype.sendCallStatus(bobCall, sim::CallStatus::Finished);
    EXPECT_TRUE(eventually([] { return !core::TrayIndicator::instance().callActive(); }));
}

// The state stays "No connection to Mail Server" through the call, so nothing the icon shows changes.
TEST_F(CMainDlgTest, ACallWhileTheMailboxIsOutOfReachIsAskedAboutAndRecorded) {
    writeSettings("[CONNECTION]\nmail_server=offline\n[OTHER]\nrecording_mode=confirm\n");
    openWindow();
    auto& skype = attachSkype();
    core::TrayIndicator& indicator = core::TrayIndicator::instance();
    indicator.setMailConnected(false);
    ASSERT_EQ(indicator.state(), 1);
    const auto poll = onNextModal([](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        ASSERT_TRUE(box);
        box->button(QMessageBox::Yes)->click();
    });
    skype.sendCallStatus(bobCall, sim::CallStatus::InProgress);
    ASSERT_TRUE(eventually([&] { return indicator.recording(); })) << "asked, and Yes starts recording";
    menu().popup(QPoint(600, 40));
    ASSERT_TRUE(eventually([&] { return menu().isVisible(); }));
    EXPECT_EQ(action(40018).text().toStdString(), "Stop recording");
    EXPECT_TRUE(action(40018).isEnabled());
    menu().hide();
    skype.sendCallStatus(bobCall, sim::CallStatus::Finished);
    EXPECT_TRUE(eventually([&] { return !indicator.recording() && !indicator.callActive(); }));
}

TEST_F(CMainDlgTest, AnUnansweredRecordingQuestionIsAnsweredNoWhenTheCallEnds) {
    writeSettings("[CONNECTION]\nmail_server=offline\n[OTHER]\nrecording_mode=confirm\n");
    openWindow();
    auto& skype = attachSkype();
    bool asked = false;
    bool closedByTheTest = false;
    const auto poll = onNextModal([&](QWidget& question) {
        asked = true;
        // A question left open would block this test inside its loop; the test closes it late instead.
        QTimer::singleShot(std::chrono::seconds(5), &question, [&] {
            closedByTheTest = true;
            question.close();
        });
        skype.sendCallStatus(bobCall, sim::CallStatus::Finished);
    });
    skype.sendCallStatus(bobCall, sim::CallStatus::InProgress);
    ASSERT_TRUE(eventually([&] { return asked && !QApplication::activeModalWidget(); }));
    EXPECT_FALSE(closedByTheTest);
    EXPECT_EQ(core::TrayIndicator::instance().state(), 5);
    EXPECT_TRUE(skype.deviceChanges().empty()) << "no recording was started";
}

// Bob's call becomes a conference: Carol and Dave take part too.
void carolAndDaveJoin(sim::SkypeState& state) {
    state.findCall(bobCall)->participants = {
        {"carol", sim::CallType::OutgoingP2p, sim::CallStatus::InProgress, "Carol Cross"},
        {"dave", sim::CallType::OutgoingP2p, sim::CallStatus::InProgress, "Dave Doe"}};
}

// What the tray window did when a call began.
enum class CallOutcome { recorded, asked, nothing };

// Rules drive the call's step on top of the mode: a rule of the call's partners, the strictest of a
// conference's, or the mode when none of them has one.
class CMainDlgRecordRulesTest : public CMainDlgTest {
protected:
    // Starts Bob's call and answers a recording question with the button of that text, after a screenshot
    // of it when named; what the window did.
    CallOutcome startCall(sim::SkypeSimulator& skype, const QString& answer = QStringLiteral("&No"),
                          const std::string& screenshot = {}) {
        const long stepsBefore = log.countMentioning("CMainDlg::actOnCall()");
        std::optional<QStringList> buttons;
        const auto poll = onNextModal([&](QWidget& modal) {
            auto* box = qobject_cast<QMessageBox*>(&modal);
            ASSERT_TRUE(box);
            buttons.emplace();
            for (const QAbstractButton* button : box->buttons())
                buttons->append(button->text());
            if (!screenshot.empty())
                testing_support::screenshot(screenshot);
            clickButton(*box, answer);
        });
        skype.sendCallStatus(bobCall, sim::CallStatus::InProgress);
        EXPECT_TRUE(eventually([&] { return log.countMentioning("CMainDlg::actOnCall()") > stepsBefore; }));
        EXPECT_TRUE(eventually([&] { return !QApplication::activeModalWidget(); }));
        // The worker handles its requests in turn: once this one is answered, a recording the step asked
        // for has been started.
        std::thread([this] { (void)plugin->callPartners(); }).join();
        questionButtons = buttons.value_or(QStringList());
        if (core::TrayIndicator::instance().state() == 2)
            return buttons ? CallOutcome::asked : CallOutcome::recorded;
        return buttons ? CallOutcome::asked : CallOutcome::nothing;
    }
    void endCall(sim::SkypeSimulator& skype) {
        skype.sendCallStatus(bobCall, sim::CallStatus::Finished);
        // The tick that lets the poll rest is the one that has seen the call end.
        const auto& poll = *window->findChild<QTimer*>(QStringLiteral("trayPoll"));
        EXPECT_TRUE(eventually([&] {
            return core::TrayIndicator::instance().state() == 5 && poll.interval() == CMainDlg::restPeriodMs;
        }));
    }
    [[nodiscard]] std::optional<skype::RecordRule> ruleOnDisk(const std::string& handle) const {
        return skype::SkypeProperties(settingsPath.string()).getRecordRule(handle);
    }

    QStringList questionButtons;
};

TEST_F(CMainDlgRecordRulesTest, ACallIsRecordedExactlyWhenItsRulesOrTheModeSay) {
    using enum CallOutcome;
    const struct {
        const char* name;
        std::string rules;
        bool conference;
        CallOutcome automatically, ask, manually;
    } rows[] = {
        {"no rule", "", false, recorded, asked, nothing},
        {"always", "bob=always\n", false, recorded, recorded, recorded},
        {"ask", "bob=ask\n", false, asked, asked, asked},
        {"never", "bob=never\n", false, nothing, nothing, nothing},
        {"a rule of someone else", "erin=never\n", false, recorded, asked, nothing},
        {"an unknown value", "bob=sometimes\n", false, recorded, asked, nothing},
        {"conference without rules", "", true, recorded, asked, nothing},
        {"conference: always and ask", "bob=always\ncarol=ask\n", true, asked, asked, asked},
        {"conference: never wins", "bob=always\ncarol=ask\ndave=never\n", true, nothing, nothing, nothing},
        {"conference: one always", "dave=always\n", true, recorded, recorded, recorded},
    };
    const std::pair<const char*, CallOutcome (*)(const decltype(rows[0])&)> modes[] = {
        {"auto", [](const auto& row) { return row.automatically; }},
        {"confirm", [](const auto& row) { return row.ask; }},
        {"manual", [](const auto& row) { return row.manually; }},
    };
    for (const auto& row : rows) {
        for (const auto& [mode, expected] : modes) {
            SCOPED_TRACE(std::string(row.name) + ", " + mode);
            resetIndicator();
            writeSettings("[CONNECTION]\nmail_server=offline\n[OTHER]\nrecording_mode=" + std::string(mode) +
                          "\n[RECORD_RULES]\n" + row.rules);
            openWindow();
            auto& skype = attachSkype();
            if (row.conference)
                skype.updateState(carolAndDaveJoin);
            EXPECT_EQ(startCall(skype), expected(row));
            EXPECT_EQ(skype.deviceChanges().empty(), expected(row) != recorded);
            endCall(skype);
            closeWindow();
        }
    }
}

TEST_F(CMainDlgRecordRulesTest, TheQuestionOffersTheRulesForThePartners) {
    const struct {
        const char* name;
        bool conference;
        QStringList buttons;
    } rows[] = {
        {"recording-question", false, {"&Yes", "&No", "Always for Bob Builder", "Never for Bob Builder"}},
        {"recording-question-conference",
         true,
         {"&Yes", "&No", "Always for Bob Builder, Carol Cross, Dave Doe",
          "Never for Bob Builder, Carol Cross, Dave Doe"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        resetIndicator();
        writeSettings("[CONNECTION]\nmail_server=offline\n[OTHER]\nrecording_mode=confirm\n");
        openWindow();
        auto& skype = attachSkype();
        if (row.conference)
            skype.updateState(carolAndDaveJoin);
        EXPECT_EQ(startCall(skype, QStringLiteral("&No"), row.name), CallOutcome::asked);
        EXPECT_THAT(questionButtons, testing::UnorderedElementsAreArray(row.buttons));
        endCall(skype);
        closeWindow();
    }
}

// Said once, the answer holds for the person's next calls.
TEST_F(CMainDlgRecordRulesTest, AlwaysForBobRecordsThisCallAndBobsNextWithoutAQuestion) {
    writeSettings("[CONNECTION]\nmail_server=offline\n[OTHER]\nrecording_mode=confirm\n");
    openWindow();
    auto& skype = attachSkype();
    const BoxCounter questions(QStringLiteral("Would you like to record this call?"));
    EXPECT_EQ(startCall(skype, QStringLiteral("Always for Bob Builder")), CallOutcome::asked);
    EXPECT_TRUE(eventually([] { return core::TrayIndicator::instance().state() == 2; })) << "this call";
    EXPECT_EQ(ruleOnDisk("bob"), skype::RecordRule::Always);
    endCall(skype);

    EXPECT_EQ(startCall(skype), CallOutcome::recorded);
    EXPECT_EQ(questions.count(), 1);
    endCall(skype);
}

TEST_F(CMainDlgRecordRulesTest, NeverForBobHoldsForTheNextCallEvenWhenCallsAreRecordedAutomatically) {
    writeSettings("[CONNECTION]\nmail_server=offline\n[OTHER]\nrecording_mode=confirm\n");
    openWindow();
    auto& skype = attachSkype();
    EXPECT_EQ(startCall(skype, QStringLiteral("Never for Bob Builder")), CallOutcome::asked);
    EXPECT_TRUE(skype.deviceChanges().empty());
    EXPECT_EQ(ruleOnDisk("bob"), skype::RecordRule::Never);
    endCall(skype);
    plugin->properties().setRecordingMode(core::RecordingMode::Auto);

    EXPECT_EQ(startCall(skype), CallOutcome::nothing);
    EXPECT_TRUE(skype.deviceChanges().empty());

    // By hand the call is recorded all the same, and no rule stops it.
    window->onCommand(40018);
    EXPECT_TRUE(eventually([] { return core::TrayIndicator::instance().state() == 2; }));
    std::thread([this] { (void)plugin->callPartners(); }).join();
    QApplication::processEvents();
    EXPECT_EQ(core::TrayIndicator::instance().state(), 2);
    endCall(skype);
}

// A call's recording decision and what the record carries afterwards.
TEST_F(CMainDlgTest, TheCallNotesDecideWhetherTheCallIsStored) {
    const struct {
        const char* name;
        std::string settings;
        std::string callHistory;
        bool answerOk; // when the notes dialog shows
        core::RecordingDecision decision;
        std::wstring notes;
        std::string forwards;
        std::string label;
        bool flagged;
        std::string participants; // shown in the notes dialog; empty: no dialog
    } rows[] = {
        {"notes saved", "[ADVANCED]\ncall_notes=true\n", "", true, core::RecordingDecision::Store,
         L"Budget \u2713 agreed", "ann@example.com", "Anrufe f\u00fcr Bob", true, "me, Bob Builder"},
        {"notes cancelled", "[ADVANCED]\ncall_notes=true\n", "", false, core::RecordingDecision::Declined,
         L"", "", "", false, "me, Bob Builder"},
        {"no notes asked: the forwards of the settings",
         "[ADVANCED]\ncall_notes=false\nforwards=team@example.com\n", "", true,
         core::RecordingDecision::Store, L"", "team@example.com", "", false, ""},
        {"calls kept off the mailbox", "[ADVANCED]\ncall_notes=true\nforwards=team@example.com\n",
         "record_to_server=false\n", true, core::RecordingDecision::Store, L"", "", "", false, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeSettings(configuredFileServer() + row.settings, row.callHistory);
        openWindow();
        auto call = core::newCallRecord(bobCall);
        call->participants.add({"bob", "Bob Builder", {}});
        call->startTime = runtime::time(1700000000, 0);
        call->durationSeconds = 65;
        QString participants;
        const auto poll = onNextModal([&](QWidget& modal) {
            auto* dialog = qobject_cast<CCallNotesDlg*>(&modal);
            ASSERT_TRUE(dialog);
            participants = dialog->findChild<QLabel*>(QStringLiteral("participants"))->text();
            dialog->findChild<QPlainTextEdit*>(QStringLiteral("notes"))
                ->setPlainText(QString::fromStdWString(L"Budget \u2713 agreed"));
            dialog->findChild<QLineEdit*>(QStringLiteral("forwards"))
                ->setText(QStringLiteral("ann@example.com"));
            auto* label = dialog->findChild<QComboBox*>(QStringLiteral("label"));
            label->addItem(QString::fromUtf8("Anrufe f\u00fcr Bob"));
            label->setCurrentIndex(label->count() - 1);
            dialog->findChild<QCheckBox*>(QStringLiteral("starred"))->setChecked(true);
            clickButton(*dialog, row.answerOk ? QStringLiteral("Save to Mailbox") : QStringLiteral("Cancel"));
        });
        std::thread([&] { window->onCallRecorded(call); }).join();
        EXPECT_TRUE(eventually([&] {
            return call->recordingDecision.load() != core::RecordingDecision::Asking &&
                   !QApplication::activeModalWidget();
        }));
        EXPECT_EQ(call->recordingDecision.load(), row.decision);
        EXPECT_EQ(call->notes, row.notes);
        EXPECT_EQ(call->forwards, row.forwards);
        EXPECT_EQ(call->folder, row.label);
        EXPECT_EQ(call->flagged, row.flagged);
        EXPECT_EQ(participants.toStdString(), row.participants);
        closeWindow();
    }
}

TEST_F(CMainDlgTest, SkypeMenuItemsExplainWhatTheyCannotDo) {
    const struct {
        const char* name;
        std::string settings;
        const char* item;
        const char* caption;
        const char* text;
    } rows[] = {
        {"chat without messages, no mailbox", "[CONNECTION]\nmail_server=offline\n", "varnoltmenu4",
         "Save/Forward this chat", "Offline mode does not support history, use local skype history instead"},
        {"chat without messages", configuredFileServer(), "varnoltmenu4", "Save/Forward this chat",
         "There are no chat messages to save so far"},
        {"chat recording off", configuredFileServer() + "[OTHER]\nrecord_to_server=false\n", "varnoltmenu4",
         "Save/Forward this chat", "According to configuration chat recording is disabled"},
        {"past conversations on a custom server", "[CONNECTION]\nmail_server=custom\n", "varnoltmenu1",
         "View past conversations on Server", "The operation is not supported for Custom IMAP server"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeSettings(row.settings);
        openWindow();
        const auto shown = answerBoxOf([&] {
            std::thread([&] { window->onMenuItemClicked(row.item, "bob", core::newChat()); }).join();
        });
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->caption.toStdString(), row.caption);
        EXPECT_EQ(shown->text.toStdString(), row.text);
        EXPECT_EQ(shown->icon, QMessageBox::Information);
        closeWindow();
    }
}

// The window over a plugin that stores into a Dovecot account; what Dovecot keeps is read from its Maildir.
class CMainDlgMailboxTest : public CMainDlgTest {
protected:
    static constexpr const char* user = "chatsaver";
    static constexpr const char* password = "m4il-Secret";

    void SetUp() override {
        CMainDlgTest::SetUp();
        dovecot.addUser(user, password);
        writeSettings("[CONNECTION]\nmail_server=custom\nmail_server_addr=" + dovecot.host() +
                      "\nmail_server_ssl=true\nmail_server_port=" + std::to_string(dovecot.imapsPort()) +
                      "\nca_file=" + dovecot.caFile().string() + "\n");
        openWindow(true, [](core::Properties& settings) {
            settings.setLogin({user, password, false, {}, {}});
        });
        ASSERT_TRUE(
            eventually([&] { return plugin->getStatus().server.code == core::StatusCode::LoggedIn; }));
    }

    // A chat with Bob whose two messages were written at the given time.
    [[nodiscard]] static core::ChatPtr chatWithBob(const runtime::time& written) {
        const core::ChatPtr chat = core::newChat();
        chat->setNetworkKey(5);
        core::Participants participants;
        participants.setOwnUser("me", "Me Myself");
        participants.add({"bob", "Bob Builder", {}});
        chat->setParticipants(participants);
        for (const char* text : {"Shall we meet?", "Friday at ten"}) {
            auto message = core::newMessage(written, text, core::MessageDirection::Received);
            message->author = core::Contact("bob", "Bob Builder", 5);
            message->networkKey = 5;
            chat->addMessage(message);
        }
        return chat;
    }

    // The mail files of the chats folder; a file's name carries the mail's flags.
    [[nodiscard]] std::vector<std::filesystem::path> storedChats() const {
        const auto folder = dovecot.maildir(user) / ".Skype chats";
        std::vector<std::filesystem::path> found;
        for (const char* part : {"new", "cur"}) {
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(folder / part, error))
                found.push_back(entry.path());
        }
        return found;
    }
    // Empty when the file is gone: Dovecot moves a mail from new/ to cur/ once a client has seen it, so a
    // listed path may have moved by the time it is read.
    [[nodiscard]] static std::string htmlOf(const std::filesystem::path& mailFile) {
        std::ifstream stored(mailFile);
        const std::string mail{std::istreambuf_iterator<char>(stored), {}};
        if (mail.empty())
            return {};
        std::string body = mail.substr(mail.find("\n\n") + 2);
        std::erase(body, '\n');
        return runtime::base64Decode(body);
    }

    testing_support::DovecotServer dovecot;
};

// The user's save is the chat's one mail, also when the chat was stored already (a chat closed in Skype is
// stored at once): the stored copy gives way to the one with the notes and the star.
TEST_F(CMainDlgMailboxTest, SaveForwardThisChatStoresTheChatWithTheUsersNotes) {
    for (const bool storedBefore : {false, true}) {
        SCOPED_TRACE(storedBefore ? "stored before" : "not stored yet");
        const core::ChatPtr chat = chatWithBob({storedBefore ? 1700000000 : 1700090000, 0});
        const size_t others = storedChats().size();
        if (storedBefore) {
            // The messenger side's own copy, which storage empties; the click hands over another.
            plugin->server().saveChat(chatWithBob(chat->firstMessageTime()), true);
            ASSERT_TRUE(waitFor([&] { return storedChats().size() == others + 1; }));
        }
        QString participantsShown;
        const auto poll = onNextModal([&](QWidget& modal) {
            auto* dialog = qobject_cast<CCallNotesDlg*>(&modal);
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->windowTitle().toStdString(), "Varnolt - Save/Forward chat");
            participantsShown = dialog->findChild<QLabel*>(QStringLiteral("participants"))->text();
            dialog->findChild<QPlainTextEdit*>(QStringLiteral("notes"))
                ->setPlainText(QStringLiteral("Agreed on Friday"));
            dialog->findChild<QCheckBox*>(QStringLiteral("starred"))->setChecked(true);
            clickButton(*dialog, QStringLiteral("Save to Mailbox"));
        });
        std::thread([&] { window->onMenuItemClicked("varnoltmenu4", "bob", chat); }).join();
        ASSERT_TRUE(
            eventually([&] { return !participantsShown.isEmpty() && !QApplication::activeModalWidget(); }));
        EXPECT_EQ(participantsShown.toStdString(), "me, Bob Builder");
        EXPECT_EQ(chat->notes(), L"Agreed on Friday");
        EXPECT_TRUE(chat->flagged());

        std::string html;
        ASSERT_TRUE(waitFor([&] {
            const auto found = storedChats();
            const auto flagged = std::count_if(found.begin(), found.end(), [&](const auto& file) {
                return file.filename().string().ends_with("F") && !(html = htmlOf(file)).empty() &&
                       html.find("Agreed on Friday") != std::string::npos;
            });
            return found.size() == others + 1 && flagged == static_cast<long>(others + 1);
        })) << "every mail, this chat's one among them, starred and with the notes";
        EXPECT_THAT(html, testing::HasSubstr("Friday at ten"));
    }
}

// A chat still active waits in the mailbox's queue until the menu sends it.
TEST_F(CMainDlgMailboxTest, SaveActiveChatsNowStoresTheWaitingChats) {
    plugin->server().saveChat(chatWithBob(runtime::time::now()), false);
    action(40024).trigger();
    std::string html;
    ASSERT_TRUE(waitFor([&] {
        const auto found = storedChats();
        return found.size() == 1 && !(html = htmlOf(found[0])).empty();
    }));
    EXPECT_THAT(html, testing::HasSubstr("Shall we meet?"));
}

TEST_F(CMainDlgTest, TheSkypeAccessDialogClosesWhenSkypeConnects) {
    writeSettings("");
    openWindow();
    bool shown = false;
    const auto poll = onNextModal([&](QWidget& modal) {
        shown = qobject_cast<CConnectDlg*>(&modal) != nullptr;
        std::thread([&] { window->closeConnectDialog(); }).join();
    });
    std::thread([&] { window->showSkypeAuthorization(); }).join();
    EXPECT_TRUE(eventually([&] { return shown && !QApplication::activeModalWidget(); }));
}

TEST_F(CMainDlgTest, TheFirstRunEndsWithABalloonThatOpensTheRecordings) {
    openWindow();
    // The answer the closed wizard's first page would have given.
    web::NorvaneServerImpl::instance().setPingsAllowed(true);
    EXPECT_TRUE(eventually([&] {
        std::ifstream pings(pingsFile);
        std::string path;
        return std::getline(pings, path) && path == "stat/first_run";
    })) << "the first start is counted";
    std::filesystem::create_directories(plugin->properties().getCallFolder());
    EXPECT_TRUE(eventually([&] { return log.contains("I CMainDlg::runSettingsWizard() start page 0"); }));
    QWidget* balloon = nullptr;
    ASSERT_TRUE(eventually([&] { return (balloon = shownBalloon()) != nullptr; }));
    EXPECT_TRUE(textsOf(*balloon).contains(
        QStringLiteral("Access Varnolt tray icon menu any time you would like to change settings")));
    EXPECT_FALSE(plugin->properties().isFirstRun());

    const StandInPrograms programs;
    programs.install("xdg-open", 0);
    emit trayIcon().messageClicked();
    EXPECT_TRUE(eventually([&] { return !programs.argumentsOf("xdg-open").empty(); }));
    EXPECT_THAT(programs.argumentsOf("xdg-open"),
                testing::ElementsAre(plugin->properties().getCallFolder().string()));
}

TEST_F(CMainDlgTest, ARejectedLoginIsShownBeforeTheLoginPage) {
    writeSettings("");
    openWindow();
    ASSERT_TRUE(eventually([&] { return log.contains("I CMainDlg::runSettingsWizard() start page 2"); }));
    const auto shown = answerBoxOf(
        [&] { std::thread([&] { window->onLoginFailed("Invalid credentials (Failure)"); }).join(); });
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text.toStdString(), "Invalid credentials (Failure)");
    EXPECT_EQ(shown->icon, QMessageBox::Warning);
    EXPECT_TRUE(eventually([&] { return log.count("I CMainDlg::runSettingsWizard() start page 2") == 2; }));
}

TEST_F(CMainDlgTest, AboutsSettingsButtonOpensTheSettingsFromTheFirstPage) {
    writeSettings("[CONNECTION]\nmail_server=offline\n");
    openWindow();
    ASSERT_TRUE(eventually([&] { return plugin->isCoreRunning(); }));
    const auto poll = onNextModal([](QWidget& about) { clickButton(about, QStringLiteral("Settings")); });
    window->onCommand(57664);
    // Posted by About as it closes, so the wizard runs from this window's loop.
    EXPECT_TRUE(eventually([&] { return log.contains("I CMainDlg::runSettingsWizard() start page 0"); }));
}

TEST_F(CMainDlgTest, AProblemReportThatCannotBeSentSaysWhy) {
    const struct {
        const char* name;
        std::optional<int> status; // none: no xdg-email
        std::string error;
    } rows[] = {
        {"the mail program fails", 4, "xdg-email error 4"},
        {"no mail program", std::nullopt, "Can't run xdg-email: No such file or directory"},
    };
    writeSettings("");
    openWindow();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const StandInPrograms programs;
        if (row.status)
            programs.install("xdg-email", *row.status);
        const auto shown = answerBoxOf([this] { window->onCommand(40017); });
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->text.toStdString(), "Could not send the report.\n" + row.error);
        EXPECT_EQ(shown->icon, QMessageBox::Warning);
        EXPECT_TRUE(log.contains("E CMainDlg::OnReportProblem() " + row.error));
    }
}

// The mail program may keep its draft open in the foreground until the user sends it.
TEST_F(CMainDlgTest, AProblemReportLeavesTheWindowFreeWhileTheDraftIsOpen) {
    writeSettings("");
    openWindow();
    const StandInPrograms programs;
    programs.install("xdg-email", 0, true);
    std::optional<QString> failure;
    const auto poll = onNextModal([&failure](QWidget& modal) {
        failure = modal.windowTitle();
        modal.close();
    });

    window->onCommand(40017);
    ChildEnd mailProgram(*window);

    ASSERT_TRUE(waitFor([&] { return !programs.argumentsOf("xdg-email").empty(); }));
    EXPECT_FALSE(programs.hasEnded("xdg-email")) << "the window waited for the mail program";
    core::TrayIndicator::instance().setSkypeConnected(true);
    core::TrayIndicator::instance().setMailConnected(true);
    EXPECT_TRUE(eventually([&] { return trayShows(2); })) << "the tick goes on";
    programs.release();
    EXPECT_TRUE(mailProgram.wait());
    EXPECT_TRUE(programs.hasEnded("xdg-email"));
    EXPECT_THAT(programs.argumentsOf("xdg-email"), testing::Contains("Varnolt problem report"));
    EXPECT_FALSE(failure) << "a draft that opened is no failure";
}

TEST_F(CMainDlgTest, LeavingStopsThePluginAndEndsTheEventLoopWithOne) {
    const struct {
        const char* name;
        std::function<void()> leave;
        const char* logLine; // empty: none looked for
    } rows[] = {
        {"Exit in the menu", [this] { action(57665).trigger(); }, ""},
        {"the session ends", [this] { window->endSession(); },
         "D CMainDlg::OnEndSession() the session is ending"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        resetIndicator();
        writeSettings("[CONNECTION]\nmail_server=offline\n");
        openWindow();
        ASSERT_TRUE(eventually([&] { return plugin->isCoreRunning(); }));
        QTimer::singleShot(0, [&] { row.leave(); });
        EXPECT_EQ(QApplication::exec(), 1);
        EXPECT_FALSE(plugin->isCoreRunning());
        EXPECT_FALSE(trayIcon().isVisible());
        if (*row.logLine) {
            EXPECT_TRUE(log.contains(row.logLine));
        }
        closeWindow();
    }
}

} // namespace
} // namespace ui
