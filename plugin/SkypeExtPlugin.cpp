#include "plugin/SkypeExtPlugin.h"

#include "core/TrayIndicator.h"
#include "plugin/IGuiEventObserver.h"
#include "plugin/RecordingDetails.h"
#include "plugin/ServerFactory.h"
#include "plugin/SkypeApi.h"
#include "plugin/SkypeExtGui.h"
#include "plugin/SkypeHistory.h"
#include "plugin/SkypeHook.h"
#include "recording/RecordingTags.h"
#include "recording/Transcriber.h"
#include "runtime/log.h"
#include "runtime/product.h"
#include "skype/SkypeProperties.h"

#include <array>
#include <filesystem>

namespace skype {

using core::StatusCode;

namespace {

constexpr const char* pluginName = "Skype";
constexpr const char* settingsHelpPage = "https://varnolt.example/help/settings";

struct MenuItem {
    const char* id;
    MenuContext context;
    const char* caption;
};

constexpr const char* pastConversationsCaption = "View past conversations on Server";
constexpr std::array<MenuItem, 4> menuItems = {{
    {"varnoltmenu1", MenuContext::Contact, pastConversationsCaption},
    {"varnoltmenu2", MenuContext::Chat, pastConversationsCaption},
    {"varnoltmenu3", MenuContext::Call, pastConversationsCaption},
    {"varnoltmenu4", MenuContext::Chat, "Save/Forward this chat"},
}};

// The icon lies in the data folder beside the executable's: /usr/share/varnolt for /usr/bin/varnolt, and
// the build puts a copy at the same place relative to its programs, so any prefix serves.
std::string menuIconPath() {
    const std::filesystem::path programFolder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    return (programFolder.parent_path() / "share/varnolt/icon24.png").string();
}

} // namespace

SkypeExtPlugin::SkypeExtPlugin(const std::string& settingsPath, SkypeApiTimings timings,
                               core::ApiGuard::Clock clock, recording::Transcriber::Scheduling transcribing)
    : Plugin(pluginName, settingsPath), timings_(timings), apiGuard_(std::move(clock)),
      transcriber_(std::make_unique<recording::Transcriber>(core::TrayIndicator::instance(), transcribing)) {
    runtime::logInfo("%s version: %s", runtime::product::name, runtime::product::version);
    runtime::logInfo("SkypeExtPlugin::ctor()");
}

template <class Call> void SkypeExtPlugin::notifyObserver(Call call) {
    if (SkypeExtGui* gui = gui_.load())
        gui->notifyObserver(call);
}

SkypeExtPlugin::~SkypeExtPlugin() {
    stop();
}

// The worker goes first, so that no Skype event reaches the components while they are deleted.
void SkypeExtPlugin::stop() {
    try {
        cancelRecordingsTimer();
        if (worker_)
            worker_->stop();
        cancelRecordingsTimer(); // a call recorded while the worker stopped may have started it again
        transcriber_->stop();
        Plugin::stop();
        worker_.reset();
    } catch (...) {
        runtime::logError("SkypeExtPlugin::stop() wrong exception");
    }
}

void SkypeExtPlugin::relogin(bool full) {
    if (full) {
        if (SkypeProperties* settings = settings_.load())
            replaceServer(createServer(*settings, *this));
    }
    Plugin::relogin(full);
}

SkypeExtGui& SkypeExtPlugin::skypeGui() {
    return static_cast<SkypeExtGui&>(gui());
}

void SkypeExtPlugin::startRecording() {
    if (worker_)
        worker_->startRecording();
}

core::Participants SkypeExtPlugin::callPartners() {
    return worker_ ? worker_->callPartners() : core::Participants();
}

std::map<std::string, std::string> SkypeExtPlugin::fullNames(const std::vector<std::string>& handles) {
    return worker_ ? worker_->fullNames(handles) : std::map<std::string, std::string>();
}

void SkypeExtPlugin::stopRecording() {
    if (worker_)
        worker_->stopRecording();
}

std::string SkypeExtPlugin::settingsHelpAddress() {
    return settingsHelpPage;
}

// A stopped plugin that starts again begins without the error that may have stopped it. The worker starts
// last: a Skype client already running attaches at once, and its callbacks must find every component.
void SkypeExtPlugin::createComponents(core::PluginComponents& components) {
    setStatus({StatusCode::LoggedOut, "Idle"});
    if (!components.properties)
        components.properties = std::make_unique<SkypeProperties>(components.configuration);
    auto& settings = static_cast<SkypeProperties&>(*components.properties);
    worker_ = std::make_unique<SkypeApi>(settings, timings_);

    auto hook = std::make_unique<SkypeHook>();
    auto gui = std::make_unique<SkypeExtGui>(core::TrayIndicator::instance());
    hook_ = hook.get();
    gui_ = gui.get();
    settings_ = &settings;
    components.hook = std::move(hook);
    components.gui = std::move(gui);
    components.history = std::make_unique<SkypeHistory>(*worker_, true);
    components.server = createServer(settings, *this);
    startWorker();
}

void SkypeExtPlugin::startWorker() {
    worker_->addListener(*this);
    if (!worker_->start())
        setStatus(
            {StatusCode::CommunicationError, "Skype API initialize problem. Please try to reinstall Skype."});
}

void SkypeExtPlugin::destroyComponents(core::PluginComponents&) {
    hook_ = nullptr;
    gui_ = nullptr;
    settings_ = nullptr;
}

bool SkypeExtPlugin::onConnected(const std::string& skypeId) {
    notifyObserver([](IGuiEventObserver& observer) { observer.closeConnectDialog(); });
    runtime::logInfo("Skype API connected, Skype ID: %s", skypeId.c_str());
    setStatus({StatusCode::LoggedIn, "Idle"});
    if (worker_)
        installMenuItems();
    relogin(false);
    return true;
}

void SkypeExtPlugin::installMenuItems() {
    const std::string icon = menuIconPath();
    for (const MenuItem& item : menuItems)
        worker_->installMenu(item.context, item.id, item.caption, icon);
}

void SkypeExtPlugin::onApiPending() {
    runtime::logInfo("Skype API pending");
}

void SkypeExtPlugin::onDisconnected() {
    runtime::logInfo("Skype API disconnected");
    setStatus({StatusCode::LoggedOut, "Idle"});
    notifyObserver([](IGuiEventObserver& observer) { observer.onSkypeDisconnected(); });
    server().flush();
    if (!apiGuard_.disconnect()) {
        setStatus({StatusCode::CommunicationError, "Skype API runtime problem"});
        worker_->requestStop();
    }
}

void SkypeExtPlugin::onChatActivity(const core::MessagePtr& message) {
    if (SkypeHook* hook = hook_.load())
        hook->newMessage(message);
}

void SkypeExtPlugin::onChatUpdate(const core::ChatPtr& chat, bool closed) {
    SkypeHook* hook = hook_.load();
    SkypeProperties* settings = settings_.load();
    if (!hook || !settings)
        return;
    chat->setForwards(settings->getForwards());
    hook->chatUpdate(chat, closed);
}

void SkypeExtPlugin::onMenuItemClicked(const std::string& menuItemId, const std::string& userHandle,
                                       const core::ChatPtr& chat) {
    notifyObserver(
        [&](IGuiEventObserver& observer) { observer.onMenuItemClicked(menuItemId, userHandle, chat); });
}

void SkypeExtPlugin::onChatOpened(const std::string&) {}

// The recordings are looked at only while some wait, so that a plugin at rest wakes nobody.
void SkypeExtPlugin::onCallRecorded(const core::CallRecordPtr& call) {
    transcribe(call);
    recordings_.add(call);
    std::scoped_lock lock(recordingsTimerLock_);
    if (!recordingsTimer_.isActive())
        recordingsTimer_ = runtime::timer_registration(recordingsPeriodMs, [this] { handleRecordings(); });
}

// Cancelled outside the lock, which a call under way takes before it ends.
void SkypeExtPlugin::cancelRecordingsTimer() {
    runtime::timer_registration running;
    {
        std::scoped_lock lock(recordingsTimerLock_);
        running = std::move(recordingsTimer_);
    }
    running.cancel();
}

void SkypeExtPlugin::onAttachPendingTimeout() {
    notifyObserver([](IGuiEventObserver& observer) { observer.showSkypeAuthorization(); });
}

void SkypeExtPlugin::onForwarded() {
    notifyObserver([](IGuiEventObserver& observer) { observer.onForwarded(); });
}

void SkypeExtPlugin::onForwardFailed(const std::string& error) {
    notifyObserver([&error](IGuiEventObserver& observer) { observer.onForwardFailed(error); });
}

// Only for a recording bound for the mailbox, which may have to wait for it.
void SkypeExtPlugin::keepRecordingDetails(const core::CallRecord& call) {
    SkypeProperties* settings = settings_.load();
    if (!settings || !settings->isRecordToServer() ||
        settings->getMailServer().provider == core::MailProvider::Offline)
        return;
    try {
        RecordingDetails::keep(call);
    } catch (const std::exception& error) {
        runtime::logWarning("SkypeExtPlugin::keepRecordingDetails() %s", error.what());
    }
}

// Off unless chosen; the call's storage waits for its transcript.
void SkypeExtPlugin::transcribe(const core::CallRecordPtr& call) {
    SkypeProperties* settings = settings_.load();
    if (settings && settings->isTranscribeCalls())
        transcriber_->add(call, {settings->getTranscribeModel(), settings->getTranscribeLimitSeconds(), {}});
}

void SkypeExtPlugin::handleRecordings() {
    recordings_.handleOldest(
        [this](const core::CallRecordPtr& call) {
            // The notes are known only now; the mail attaches the tagged file.
            recording::tagRecording(*call);
            if (call->recordingDecision == core::RecordingDecision::Declined && worker_)
                worker_->keepRecording(*call);
            else
                keepRecordingDetails(*call);
            if (SkypeHook* hook = hook_.load())
                hook->saveRecording(call);
        },
        [this](const core::CallRecordPtr& call) {
            notifyObserver([&call](IGuiEventObserver& observer) { observer.onCallRecorded(call); });
        });
    std::scoped_lock lock(recordingsTimerLock_);
    if (recordings_.size() == 0)
        recordingsTimer_.cancel();
}

} // namespace skype
