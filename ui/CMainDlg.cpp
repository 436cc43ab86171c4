#include "ui/CMainDlg.h"

#include "core/CallRecord.h"
#include "core/Chat.h"
#include "core/TrayIndicator.h"
#include "plugin/MailboxWebAddress.h"
#include "plugin/SkypeExtGui.h"
#include "plugin/SkypeExtPlugin.h"
#include "runtime/file_tracer.h"
#include "runtime/log.h"
#include "runtime/product.h"
#include "runtime/pruntime_error.h"
#include "skype/RecordRules.h"
#include "skype/SkypeProperties.h"
#include "ui/CAboutDlg.h"
#include "ui/CCallNotesDlg.h"
#include "ui/CConnectDlg.h"
#include "ui/COptionsWizard.h"
#include "ui/ChildProgram.h"
#include "ui/ProblemReport.h"
#include "ui/TrayIcons.h"
#include "ui/TrayMenu.h"
#include "ui/TrayStandIn.h"
#include "ui/windowHelpers.h"
#include "web/NorvaneServerImpl.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include <filesystem>
#include <optional>

namespace ui {

namespace {

// The shell's limits on tray texts.
constexpr qsizetype tooltipLimit = 126;
constexpr qsizetype balloonTextLimit = 255;
constexpr qsizetype balloonTitleLimit = 63;

constexpr int initialTrayIcon = 121;
constexpr int windowIconResource = 2;
constexpr int firstRunPage = 0;
constexpr int loginPage = 2;

const QString productName = QString::fromUtf8(runtime::product::name);
const QString forwardingTitle = QStringLiteral("Mail forwarding");
const std::string folderOpener = "xdg-open";

QString fromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

QString participantsText(const core::Participants& participants) {
    return QStringLiteral("me, ") + fromUtf8(participants.displayList());
}

// What the user entered in the notes dialog; an empty text leaves the record's own value.
struct NotesAnswer {
    std::wstring notes;
    std::string forwards;
    std::string label;
    bool starred = false;
};

struct NotesRequest {
    CCallNotesDlg::Mode mode;
    QString caption;
    QString participants;
    std::string start;
    std::string duration;
};

// A dialog of its own per question, owned by the active window, since a chat may ask for notes while a
// call's notes are still open. Empty when the user cancelled.
std::optional<NotesAnswer> askForNotes(core::Plugin& plugin, const ContactLoader& contacts,
                                       const NotesRequest& request) {
    QPointer<CCallNotesDlg> dialog = new CCallNotesDlg(plugin, contacts, QApplication::activeWindow());
    dialog->prepare(request.mode, request.caption, request.participants, fromUtf8(request.start),
                    fromUtf8(request.duration));
    std::optional<NotesAnswer> answer;
    if (dialog->exec() == QDialog::Accepted && dialog)
        answer = NotesAnswer{dialog->notes(), dialog->forwards(),
                             QString::fromStdWString(dialog->label()).toStdString(), dialog->starred()};
    delete dialog.data();
    return answer;
}

const char* stepText(skype::RecordingStep step) {
    switch (step) {
    case skype::RecordingStep::Record:
        return "record";
    case skype::RecordingStep::Ask:
        return "ask";
    case skype::RecordingStep::Nothing:
        break;
    }
    return "leave it to the user";
}

template <class Text> void keepIfGiven(Text& target, const Text& given) {
    if (!given.empty())
        target = given;
}

// What the exit statuses of xdg-utils mean for a folder.
std::string folderOpenerFailure(int status) {
    const std::string failure = runtime::formatText("%s error %d", folderOpener.c_str(), status);
    switch (status) {
    case 2:
        return failure + ": the folder does not exist";
    case 3:
        return failure + ": no program that opens folders was found";
    case 4:
        return failure + ": the program that opens folders failed";
    default:
        return failure;
    }
}

} // namespace

CMainDlg::CMainDlg(skype::SkypeExtPlugin& plugin, ContactLoader contacts)
    : plugin_(plugin), contacts_(std::move(contacts)), menu_(std::make_unique<TrayMenu>()),
      trayIcon_(new QSystemTrayIcon(this)) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Varnolt: Main Window"));
    trayIcon_->setObjectName(QStringLiteral("trayIcon"));
    trayIcon_->setContextMenu(menu_.get());
    connect(menu_.get(), &QMenu::aboutToShow, this, &CMainDlg::updateMenu);
    connect(menu_.get(), &TrayMenu::command, this, [this](int id) { onCommand(id); });
    connect(trayIcon_, &QSystemTrayIcon::activated, this, &CMainDlg::onTrayActivated);
    connect(trayIcon_, &QSystemTrayIcon::messageClicked, this, &CMainDlg::onBalloonClicked);
    menuAfterClick_.setSingleShot(true);
    connect(&menuAfterClick_, &QTimer::timeout, this, &CMainDlg::showMenuAtClick);
    tick_.setObjectName(QStringLiteral("trayPoll"));
    tick_.setParent(this);
    connect(&tick_, &QTimer::timeout, this, &CMainDlg::onTick);
}

CMainDlg::~CMainDlg() {
    core::TrayIndicator::instance().setChangeListener({});
    tick_.stop();
    trayIcon_->hide();
    if (observing_)
        plugin_.skypeGui().setObserver(nullptr);
}

template <class Work> void CMainDlg::post(Work work) {
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

skype::SkypeProperties& CMainDlg::skypeSettings() {
    return static_cast<skype::SkypeProperties&>(plugin_.properties());
}

void CMainDlg::initialise() {
    setWindowIcon(TrayIcons::icon(windowIconResource));
    if (skypeSettings().isShowTrayIcon()) {
        trayIcon_->setIcon(TrayIcons::icon(initialTrayIcon));
        showTrayIcon(true);
    }
    initialised_ = true;
    (void)core::TrayIndicator::instance().tick();
    refreshTrayIcon();
    followTrayHost();
    tick_.start(tickPeriodMs);
    // Told on the engine's threads; the window, which may be gone by then, is reached through the
    // application's queue.
    core::TrayIndicator::instance().setChangeListener([window = QPointer<CMainDlg>(this)] {
        QMetaObject::invokeMethod(
            qApp,
            [window] {
                if (window)
                    window->wake();
            },
            Qt::QueuedConnection);
    });

    const bool configured = !skypeSettings().getLogin().user.empty() ||
                            skypeSettings().getMailServer().provider == core::MailProvider::Offline;
    if (configured) {
        registerObserver();
        // A failed start stays in the plugin's status, which the plugin logs.
        (void)plugin_.start();
        return;
    }
    const bool firstRun = skypeSettings().isFirstRun();
    if (firstRun)
        web::NorvaneServerImpl::instance().navigate("stat/first_run");
    post([this, startPage = firstRun ? firstRunPage : loginPage] {
        onCommand(TrayCommand::settings, startPage);
    });
}

// The login page may have put its own observer in place, so the window registers again after it.
void CMainDlg::registerObserver() {
    plugin_.skypeGui().setObserver(this);
    observing_ = true;
}

void CMainDlg::showTrayIcon(bool shown) {
    trayIconWanted_ = shown;
    trayIcon_->setVisible(shown);
}

// Without a notification area a wanted icon shows nowhere, so the stand-in window takes its place until a
// tray host appears; Qt then docks the icon by itself. An icon the user turned off stays off.
void CMainDlg::followTrayHost() {
    const bool standInNeeded = trayIconWanted_ && !QSystemTrayIcon::isSystemTrayAvailable();
    if (standInNeeded == standInShown())
        return;
    if (standInNeeded) {
        runtime::logWarning("CMainDlg::followTrayHost() no notification area: the commands show in a window");
        updateMenu();
        if (!standIn_) {
            standIn_ = std::make_unique<TrayStandIn>(*menu_);
            standIn_->setStatus(trayIcon_->toolTip());
        }
        standIn_->show();
    } else {
        runtime::logInfo("CMainDlg::followTrayHost() the tray icon shows");
        standIn_->hide();
    }
}

bool CMainDlg::standInShown() const {
    return standIn_ && standIn_->isVisible();
}

void CMainDlg::refreshTrayIcon() {
    const core::TrayIndicator& indicator = core::TrayIndicator::instance();
    const QString tooltip = fromUtf8(indicator.tooltip()).left(tooltipLimit);
    trayIcon_->setIcon(TrayIcons::icon(indicator.currentIcon()));
    trayIcon_->setToolTip(tooltip);
    if (standIn_)
        standIn_->setStatus(tooltip);
    if (standInShown())
        updateMenu();
}

void CMainDlg::showBalloon(const QString& title, const QString& text, QSystemTrayIcon::MessageIcon icon) {
    balloonTitle_ = title.left(balloonTitleLimit);
    trayIcon_->showMessage(balloonTitle_, text.left(balloonTextLimit), icon);
}

void CMainDlg::onTrayActivated(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) {
        clickedAt_ = QCursor::pos();
        // The desktop's setting, which the user may change while the program runs.
        menuAfterClick_.start(QApplication::doubleClickInterval());
    } else if (reason == QSystemTrayIcon::DoubleClick) {
        menuAfterClick_.stop();
        runDefaultCommand();
    }
}

void CMainDlg::showMenuAtClick() {
    menu_->popup(clickedAt_);
}

void CMainDlg::runDefaultCommand() {
    updateMenu();
    if (const std::optional<int> command = menu_->defaultCommand())
        onCommand(*command);
}

void CMainDlg::onBalloonClicked() {
    if (balloonTitle_ != forwardingTitle)
        openRecordingsFolder();
}

void CMainDlg::updateMenu() {
    const core::TrayIndicator& indicator = core::TrayIndicator::instance();
    menu_->update({indicator.recording(), indicator.callActive(), initialised_,
                   skypeSettings().getMailServer().provider});
}

void CMainDlg::onTick() {
    followTrayHost();
    core::TrayIndicator& indicator = core::TrayIndicator::instance();
    if (indicator.tick())
        refreshTrayIcon();
    // Also when the state stays: with the mailbox out of reach a call changes nothing the icon shows.
    followCall(indicator.callActive());
    schedulePoll();
}

void CMainDlg::schedulePoll() {
    const bool busy = core::TrayIndicator::instance().needsPolling() || standInShown();
    const int period = busy ? tickPeriodMs : restPeriodMs;
    if (tick_.interval() != period)
        tick_.setInterval(period);
}

void CMainDlg::wake() {
    if (!tick_.isActive() || tick_.interval() == tickPeriodMs)
        return;
    tick_.setInterval(tickPeriodMs);
    onTick();
}

// The question is asked once per call, also when recording is then started and stopped by hand.
void CMainDlg::followCall(bool callActive) {
    if (callActive && !askedForThisCall_) {
        askedForThisCall_ = true;
        ++callNumber_;
        lookUpPartners();
    } else if (!callActive && askedForThisCall_) {
        askedForThisCall_ = false;
        answerOpenQuestionNo();
    }
}

// The answer comes through the queue, outside the tick: a timer does not fire again while its own slot
// runs a dialog, and the tick must go on to close an unanswered question when the call ends.
void CMainDlg::lookUpPartners() {
    partnerLookups_.start([this, call = callNumber_] {
        const core::Participants partners = plugin_.callPartners();
        post([this, call, partners] { actOnCall(call, partners); });
    });
}

void CMainDlg::actOnCall(uint64_t call, const core::Participants& partners) {
    if (call != callNumber_ || !askedForThisCall_)
        return;
    std::vector<core::Participant> known;
    std::vector<std::string> handles;
    for (const core::Participant& partner : partners.others())
        if (!partner.identifier.empty()) {
            known.push_back(partner);
            handles.push_back(partner.identifier);
        }
    const auto rule = skype::ruleOfCall(skypeSettings(), handles);
    const skype::RecordingStep step = skype::recordingStep(rule, skypeSettings().getRecordingMode());
    runtime::logInfo("CMainDlg::actOnCall() %s: %s", partners.identifierList().c_str(), stepText(step));
    if (step == skype::RecordingStep::Record)
        plugin_.startRecording();
    else if (step == skype::RecordingStep::Ask)
        askForRecording(known);
}

// Beside Yes and No, the answer can become the partners' rule; a conference's answer is every partner's.
void CMainDlg::askForRecording(const std::vector<core::Participant>& partners) {
    const auto box = createMessageBox(this, QStringLiteral("Would you like to record this call?"),
                                      productName, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No);
    QStringList names;
    for (const core::Participant& partner : partners)
        names.append(fromUtf8(partner.shownName()));
    const QString who = names.join(QStringLiteral(", "));
    QPushButton* always = nullptr;
    QPushButton* never = nullptr;
    if (!partners.empty()) {
        always = box->addButton(QStringLiteral("Always for ") + who, QMessageBox::YesRole);
        never = box->addButton(QStringLiteral("Never for ") + who, QMessageBox::NoRole);
    }
    box->setDefaultButton(QMessageBox::Yes);
    box->exec();
    const QAbstractButton* answer = box->clickedButton();
    if (answer && (answer == always || answer == never))
        for (const core::Participant& partner : partners)
            skypeSettings().setRecordRule(partner.identifier, answer == always ? skype::RecordRule::Always
                                                                               : skype::RecordRule::Never);
    if (answer && (answer == always || answer == box->button(QMessageBox::Yes)))
        plugin_.startRecording();
}

void CMainDlg::answerOpenQuestionNo() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (box && box->isVisible() && box->windowTitle() == productName) {
            if (QAbstractButton* no = box->button(QMessageBox::No))
                no->click();
        }
    }
}

void CMainDlg::onCommand(int id, int parameter) {
    switch (id) {
    case TrayCommand::conversationsOnServer:
        openConversationsOnServer();
        break;
    case TrayCommand::conversationsOnThisPc:
        openRecordingsFolder();
        break;
    case TrayCommand::saveActiveChats:
        plugin_.server().flush();
        break;
    case TrayCommand::toggleRecording:
        toggleRecording();
        break;
    case TrayCommand::settings:
        openSettings(parameter);
        break;
    case TrayCommand::about:
        showAbout();
        break;
    case TrayCommand::reportProblem:
        reportProblem();
        break;
    case TrayCommand::exitProgram:
        stopAndExit();
        break;
    default:
        runtime::logWarning("CMainDlg::onCommand() unknown command %d", id);
    }
}

void CMainDlg::openConversationsOnServer() {
    switch (skypeSettings().getMailServer().provider) {
    case core::MailProvider::Offline:
        openRecordingsFolder();
        break;
    case core::MailProvider::Custom:
        break;
    default:
        QDesktopServices::openUrl(
            QUrl(fromUtf8(skype::MailboxWebAddress::of(skypeSettings()).allConversations())));
    }
}

// The folder opener may run the file manager in the foreground, so it is not waited for; its failure is
// shown when it ends.
void CMainDlg::openRecordingsFolder() {
    const std::filesystem::path folder = skypeSettings().getCallFolder();
    std::error_code error;
    const std::filesystem::file_status found = std::filesystem::status(folder, error);
    if (found.type() != std::filesystem::file_type::not_found && error) {
        cannotOpenRecordingsFolder(folder, error.message());
        return;
    }
    if (found.type() != std::filesystem::file_type::directory) {
        messageBox(this, QStringLiteral("Call recordings not found"), productName, QMessageBox::Critical);
        return;
    }
    try {
        if (ChildProgram* opener = ChildProgram::start(folderOpener, {folder.string()}, *this))
            connect(opener, &ChildProgram::ended, this, [this, folder](int status) {
                if (status != 0)
                    cannotOpenRecordingsFolder(folder, folderOpenerFailure(status));
            });
    } catch (const runtime::pruntime_error& failure) {
        cannotOpenRecordingsFolder(folder, failure.what());
    }
}

void CMainDlg::cannotOpenRecordingsFolder(const std::filesystem::path& folder, const std::string& reason) {
    runtime::logError("CMainDlg::openRecordingsFolder() %s: %s", folder.c_str(), reason.c_str());
    messageBox(this,
               QStringLiteral("Could not open the call recordings folder %1:\n%2")
                   .arg(QString::fromStdString(folder.string()), fromUtf8(reason)),
               productName, QMessageBox::Critical);
}

void CMainDlg::toggleRecording() {
    constexpr int32_t recordingState = 2;
    if (core::TrayIndicator::instance().state() == recordingState)
        plugin_.stopRecording();
    else
        plugin_.startRecording();
}

void CMainDlg::openSettings(int startPage) {
    if (!pendingMessage_.isEmpty())
        messageBox(this, pendingMessage_, productName, QMessageBox::Warning);
    // One wizard at a time: a second one would take the Gui's observer from the first one's login page.
    if (auto* open = findChild<COptionsWizard*>(QString(), Qt::FindDirectChildrenOnly)) {
        bringToForeground(open);
        return;
    }
    runSettingsWizard(startPage);
    if (skypeSettings().isFirstRun()) {
        skypeSettings().setFirstRun(false);
        showBalloon(
            productName,
            QStringLiteral("Access Varnolt tray icon menu any time you would like to change settings"),
            QSystemTrayIcon::Information);
    }
    pendingMessage_.clear();
    registerObserver();
    showTrayIcon(skypeSettings().isShowTrayIcon());
    refreshTrayIcon();
}

void CMainDlg::runSettingsWizard(int startPage) {
    runtime::logInfo("CMainDlg::runSettingsWizard() start page %d", startPage);
    COptionsWizard wizard(plugin_, web::NorvaneServerImpl::instance(), this);
    wizard.setStartPage(startPage);
    wizard.exec();
}

void CMainDlg::showAbout() {
    if (!about_)
        about_ = std::make_unique<CAboutDlg>(plugin_, [this] { onCommand(TrayCommand::settings, 0); });
    if (about_->isVisible())
        bringToForeground(about_.get());
    else
        about_->exec();
}

void CMainDlg::reportProblem() {
    try {
        ProblemReport(runtime::file_tracer::instance().path()).send(*this, [this](const std::string& error) {
            problemReportFailed(error);
        });
    } catch (const runtime::pruntime_error& error) {
        problemReportFailed(error.what());
    }
}

void CMainDlg::problemReportFailed(const std::string& error) {
    runtime::logError("CMainDlg::OnReportProblem() %s", error.c_str());
    messageBox(nullptr, QStringLiteral("Could not send the report.\n") + fromUtf8(error), productName,
               QMessageBox::Warning);
}

// The components go with the plugin's stop, so the window must not ask for them again.
void CMainDlg::stopAndExit() {
    core::TrayIndicator::instance().setChangeListener({});
    tick_.stop();
    trayIcon_->hide();
    if (standIn_)
        standIn_->hide();
    observing_ = false;
    plugin_.stop();
    QCoreApplication::exit(1);
}

void CMainDlg::endSession() {
    runtime::logDebug("CMainDlg::OnEndSession() the session is ending");
    stopAndExit();
}

void CMainDlg::onLoginFailed(const std::string& error) {
    post([this, text = fromUtf8(error)] {
        if (!pendingMessage_.isEmpty())
            return;
        pendingMessage_ = text;
        onCommand(TrayCommand::settings, loginPage);
    });
}

void CMainDlg::onLoginSucceeded() {}

void CMainDlg::closeConnectDialog() {
    post([this] {
        if (connectDialog_)
            connectDialog_->accept();
    });
}

void CMainDlg::onSkypeDisconnected() {}

void CMainDlg::onMenuItemClicked(const std::string& menuItemId, const std::string& userHandle,
                                 const core::ChatPtr& chat) {
    post([this, menuItemId, userHandle, chat] { onSkypeMenuItem(menuItemId, userHandle, chat); });
}

// Runs on the recordings queue's thread: it only reads the settings and writes the record.
void CMainDlg::onCallRecorded(const core::CallRecordPtr& call) {
    skype::SkypeProperties& settings = skypeSettings();
    const bool toServer =
        settings.isRecordToServer() && settings.getMailServer().provider != core::MailProvider::Offline;
    if (toServer && settings.isCallNotes()) {
        call->recordingDecision = core::RecordingDecision::Asking;
        post([this, call] { showCallNotes(call); });
        return;
    }
    if (toServer) {
        if (std::string forwards = settings.getForwards(); !forwards.empty())
            call->forwards = std::move(forwards);
    }
    call->recordingDecision = core::RecordingDecision::Store;
}

void CMainDlg::showSkypeAuthorization() {
    post([this] { showConnectDialog(); });
}

void CMainDlg::onForwarded() {}

void CMainDlg::onForwardFailed(const std::string& error) {
    post([this, text = fromUtf8(error)] { showBalloon(forwardingTitle, text, QSystemTrayIcon::Warning); });
}

void CMainDlg::showCallNotes(const core::CallRecordPtr& call) {
    const auto answer =
        askForNotes(plugin_, contacts_,
                    {CCallNotesDlg::Mode::call, QStringLiteral("Varnolt - Call recorded"),
                     participantsText(call->participants), call->startTimeText(), call->durationText()});
    if (!answer) {
        call->recordingDecision = core::RecordingDecision::Declined;
        return;
    }
    keepIfGiven(call->notes, answer->notes);
    keepIfGiven(call->forwards, answer->forwards);
    keepIfGiven(call->folder, answer->label);
    call->flagged = answer->starred;
    call->recordingDecision = core::RecordingDecision::Store;
}

void CMainDlg::onSkypeMenuItem(const std::string& menuItemId, const std::string& userHandle,
                               const core::ChatPtr& chat) {
    if (menuItemId == "varnoltmenu1" || menuItemId == "varnoltmenu2" || menuItemId == "varnoltmenu3")
        viewPastConversations(userHandle);
    else if (menuItemId == "varnoltmenu4")
        saveOrForwardChat(chat);
}

void CMainDlg::viewPastConversations(const std::string& userHandle) {
    if (skypeSettings().getMailServer().provider == core::MailProvider::Custom) {
        messageBox(nullptr, QStringLiteral("The operation is not supported for Custom IMAP server"),
                   QStringLiteral("View past conversations on Server"), QMessageBox::Information);
        return;
    }
    QDesktopServices::openUrl(
        QUrl(fromUtf8(skype::MailboxWebAddress::of(skypeSettings()).conversationsWith(userHandle))));
}

void CMainDlg::saveOrForwardChat(const core::ChatPtr& chat) {
    if (!chat || chat->copyParticipants().others().empty()) {
        messageBox(nullptr, noChatToSaveMessage(), QStringLiteral("Save/Forward this chat"),
                   QMessageBox::Information);
        return;
    }
    const auto answer = askForNotes(plugin_, contacts_,
                                    {CCallNotesDlg::Mode::chat, QStringLiteral("Varnolt - Save/Forward chat"),
                                     participantsText(chat->copyParticipants()), chat->startTimeText(),
                                     chat->durationText()});
    if (!answer)
        return;
    if (!answer->notes.empty())
        chat->setNotes(answer->notes);
    if (!answer->forwards.empty())
        chat->setForwards(answer->forwards);
    if (!answer->label.empty())
        chat->setFolder(answer->label);
    chat->setFlagged(answer->starred);
    plugin_.server().saveChosenChat(chat);
}

QString CMainDlg::noChatToSaveMessage() {
    if (skypeSettings().getMailServer().provider == core::MailProvider::Offline)
        return QStringLiteral("Offline mode does not support history, use local skype history instead");
    if (skypeSettings().isRecordToServerOption())
        return QStringLiteral("There are no chat messages to save so far");
    return QStringLiteral("According to configuration chat recording is disabled");
}

void CMainDlg::showConnectDialog() {
    if (connectDialog_)
        return;
    QPointer<CConnectDlg> dialog = new CConnectDlg(QApplication::activeWindow());
    connectDialog_ = dialog;
    dialog->run(CConnectDlg::Mode::skypeAccess);
    delete dialog.data();
}

} // namespace ui
