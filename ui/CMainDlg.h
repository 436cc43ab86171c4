#pragma once

#include "plugin/IGuiEventObserver.h"
#include "ui/ContactLoader.h"

#include <QPointer>
#include <QSystemTrayIcon>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace core {
class Participants;
struct Participant;
} // namespace core

namespace skype {
class SkypeExtPlugin;
class SkypeProperties;
} // namespace skype

namespace ui {

class CAboutDlg;
class CConnectDlg;
class TrayMenu;
class TrayStandIn;

// The program's hidden main window: it owns the tray icon with its menu and balloons, asks whether to
// record a call, runs the call-notes and chat save dialogs and hears the engine as its GUI observer.
// Observer calls come on worker threads with the GUI lock held: they only post to this window's thread.
class CMainDlg : public QWidget, public skype::IGuiEventObserver {
    Q_OBJECT
public:
    static constexpr int tickPeriodMs = 250;
    // While nothing can change what the tray shows, the window looks only for a tray host that came or went;
    // the indicator's listener brings the short period back.
    static constexpr int restPeriodMs = 30000;

    // Hidden window titled "Varnolt: Main Window". contacts feeds the call-notes dialog's contacts picker.
    CMainDlg(skype::SkypeExtPlugin& plugin, ContactLoader contacts);
    ~CMainDlg() override;

    // Tray icon, tick, then the plugin's start when the program is configured, else the settings.
    void initialise();
    // A menu command or a command posted from outside (57664 "About..." from a second start); parameter =
    // start page for 40002.
    Q_INVOKABLE void onCommand(int id, int parameter = 0);
    // Session end: log, stop the plugin, exit the event loop with 1.
    void endSession();

    void onLoginFailed(const std::string& error) override;
    void onLoginSucceeded() override;
    void closeConnectDialog() override;
    void onSkypeDisconnected() override;
    void onMenuItemClicked(const std::string& menuItemId, const std::string& userHandle,
                           const core::ChatPtr& chat) override;
    void onCallRecorded(const core::CallRecordPtr& call) override;
    void showSkypeAuthorization() override;
    void onForwarded() override;
    void onForwardFailed(const std::string& error) override;

private:
    [[nodiscard]] skype::SkypeProperties& skypeSettings();
    void registerObserver();
    void showTrayIcon(bool shown);
    void followTrayHost();
    void refreshTrayIcon();
    void showBalloon(const QString& title, const QString& text, QSystemTrayIcon::MessageIcon icon);
    void onTrayActivated(QSystemTrayIcon::ActivationReason reason);
    void showMenuAtClick();
    void runDefaultCommand();
    void onBalloonClicked();
    void updateMenu();

    void onTick();
    // The poll's period for what can change now: short while the icon animates, a call goes on or no tray
    // host shows the icon; long otherwise.
    void schedulePoll();
    // A change of the indicator while the poll rests: polled at once and often again.
    void wake();
    void followCall(bool callActive);
    // The call's partners are asked of Skype off this thread; the step acts on their rules when they come.
    void lookUpPartners();
    void actOnCall(uint64_t call, const core::Participants& partners);
    void askForRecording(const std::vector<core::Participant>& partners);
    void answerOpenQuestionNo();

    void openConversationsOnServer();
    void openRecordingsFolder();
    void cannotOpenRecordingsFolder(const std::filesystem::path& folder, const std::string& reason);
    void toggleRecording();
    void openSettings(int startPage);
    void runSettingsWizard(int startPage);
    void showAbout();
    void reportProblem();
    void problemReportFailed(const std::string& error);
    void stopAndExit();
    [[nodiscard]] bool standInShown() const;

    void showCallNotes(const core::CallRecordPtr& call);
    void onSkypeMenuItem(const std::string& menuItemId, const std::string& userHandle,
                         const core::ChatPtr& chat);
    void viewPastConversations(const std::string& userHandle);
    void saveOrForwardChat(const core::ChatPtr& chat);
    [[nodiscard]] QString noChatToSaveMessage();
    void showConnectDialog();
    // Runs work on this window's thread later; observer calls never wait for it.
    template <class Work> void post(Work work);

    skype::SkypeExtPlugin& plugin_;
    ContactLoader contacts_;
    std::unique_ptr<TrayMenu> menu_;
    QSystemTrayIcon* trayIcon_;
    // Built when first needed, like the About dialog: widgets built at start are polished at once, which
    // loads fonts and styles that a program sitting in the tray all day never shows.
    std::unique_ptr<TrayStandIn> standIn_;
    // A left click opens the menu once no second click has made it a double click.
    QTimer menuAfterClick_;
    QPoint clickedAt_;
    QTimer tick_;
    std::unique_ptr<CAboutDlg> about_;
    QPointer<CConnectDlg> connectDialog_;
    QString pendingMessage_;
    QString balloonTitle_;
    bool initialised_ = false;
    bool askedForThisCall_ = false;
    bool observing_ = false;
    bool trayIconWanted_ = false;
    uint64_t callNumber_ = 0; // counts the calls, so a late answer about an ended one is dropped
    // Last, so that it goes first: it waits for a lookup under way, which posts to this window.
    QThreadPool partnerLookups_;
};

} // namespace ui
