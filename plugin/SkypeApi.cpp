#include "plugin/SkypeApi.h"

#include "core/TrayIndicator.h"
#include "plugin/ChatExporter.h"
#include "plugin/LoggedCall.h"
#include "plugin/SkypeEventSink.h"
#include "plugin/SkypeEventSinkBase.h"
#include "plugin/TemporaryRecordings.h"
#include "recording/CallRecordingManager.h"
#include "recording/Conference.h"
#include "recording/RecordingFolders.h"
#include "recording/RecordingTags.h"
#include "runtime/files.h"
#include "runtime/log.h"
#include "runtime/pruntime_error.h"
#include "skype/ISkype.h"
#include "skype/ISkype4COMEvents.h"
#include "skype/SkypeProperties.h"

#include <algorithm>
#include <exception>

namespace skype {

namespace {

constexpr const char* logContext = "[skype] ";

[[nodiscard]] std::string timeText(const runtime::time& time) {
    return time.format(runtime::time::standardForm);
}

} // namespace

SkypeApi::SkypeApi(SkypeProperties& settings, SkypeApiTimings timings)
    : runtime::thread("SkypeApi"), settings_(settings),
      engine_(*this, SkypeEventSink::factory(settings), timings) {}

SkypeApi::~SkypeApi() {
    stop();
}

void SkypeApi::addListener(ISkypeEvents& listener) {
    runtime::scoped_lock lock(listenersLock_);
    if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end())
        listeners_.push_back(&listener);
}

core::ChatList SkypeApi::getChats(const runtime::time& bookmark, int32_t maxCount) {
    if (!isConnected())
        return {};
    runtime::logInfo("SkypeApi::getChats() bookmark: %s, starting...", timeText(bookmark).c_str());
    auto chats = std::move(ask(SkypeApiEventKind::GetChats, bookmark, maxCount)->chats);
    runtime::logInfo("SkypeApi::getChats() finished");
    return chats;
}

int32_t SkypeApi::getChatCount(const runtime::time& bookmark) {
    if (!isConnected())
        return 0;
    const int32_t count = ask(SkypeApiEventKind::GetChatCount, bookmark)->count;
    runtime::logInfo("SkypeApi::getChatCount() bookmark: %s, count: %d", timeText(bookmark).c_str(), count);
    return count;
}

void SkypeApi::clearChatCache() {
    runtime::logInfo("SkypeApi::clearChatCache()");
    post(std::make_unique<SkypeApiEvent>(SkypeApiEventKind::ClearChatCache));
}

core::CallRecordList SkypeApi::getCalls(const runtime::time& bookmark, int32_t maxCount) {
    if (!isConnected())
        return {};
    runtime::logInfo("SkypeApi::getCalls() bookmark: %s, starting...", timeText(bookmark).c_str());
    auto calls = std::move(ask(SkypeApiEventKind::GetCalls, bookmark, maxCount)->calls);
    runtime::logInfo("SkypeApi::getCalls() finished");
    return calls;
}

int32_t SkypeApi::getCallCount(const runtime::time& bookmark) {
    if (!isConnected())
        return 0;
    const int32_t count = ask(SkypeApiEventKind::GetCallCount, bookmark)->count;
    runtime::logInfo("SkypeApi::getCallCount() bookmark: %s, count: %d", timeText(bookmark).c_str(), count);
    return count;
}

void SkypeApi::clearCallCache() {
    runtime::logInfo("SkypeApi::clearCallCache()");
    post(std::make_unique<SkypeApiEvent>(SkypeApiEventKind::ClearCallCache));
}

core::Participants SkypeApi::callPartners() {
    if (!isConnected())
        return {};
    return std::move(ask(SkypeApiEventKind::GetCallPartners, {})->partners);
}

std::map<std::string, std::string> SkypeApi::fullNames(const std::vector<std::string>& handles) {
    if (!isConnected() || handles.empty())
        return {};
    auto answer = std::make_shared<HistoryAnswer>();
    auto event = std::make_unique<SkypeApiEvent>(SkypeApiEventKind::GetFullNames);
    event->handles = handles;
    event->answer = answer;
    post(std::move(event));
    (void)answer->done.wait(-1);
    return std::move(answer->names);
}

void SkypeApi::startRecording() {
    if (!isConnected())
        return;
    runtime::logInfo("SkypeApi::startRecording()");
    post(std::make_unique<SkypeApiEvent>(SkypeApiEventKind::StartRecording));
}

void SkypeApi::stopRecording() {
    if (!isConnected())
        return;
    runtime::logInfo("SkypeApi::stopRecording()");
    post(std::make_unique<SkypeApiEvent>(SkypeApiEventKind::StopRecording));
}

void SkypeApi::installMenu(MenuContext context, const std::string& itemId, const std::string& caption,
                           const std::string& iconPath) {
    if (!isConnected())
        return;
    auto event = std::make_unique<SkypeApiEvent>(SkypeApiEventKind::InstallMenu);
    event->menuContext = context;
    event->itemId = itemId;
    event->caption = caption;
    event->iconPath = iconPath;
    post(std::move(event));
}

void SkypeApi::keepRecording(const core::CallRecord& call) {
    {
        std::lock_guard lock(keptLock_);
        for (const auto& file : call.recordingFiles)
            if (!file.empty())
                keptFiles_.push_back(file);
    }
    post(std::make_unique<SkypeApiEvent>(SkypeApiEventKind::KeepRecordings));
}

void SkypeApi::requestStop() {
    connected_ = false;
    runtime::thread::requestStop();
    post(nullptr);
}

void SkypeApi::post(std::unique_ptr<SkypeApiEvent> event) {
    std::lock_guard lock(queueLock_);
    // Once closed, the event goes here, which answers a synchronous request empty.
    if (!queueClosed_)
        events_.put(std::move(event));
}

std::shared_ptr<HistoryAnswer> SkypeApi::ask(SkypeApiEventKind kind, const runtime::time& bookmark,
                                             int32_t maxCount) {
    auto answer = std::make_shared<HistoryAnswer>();
    auto event = std::make_unique<SkypeApiEvent>(kind);
    event->bookmark = bookmark;
    event->maxCount = maxCount;
    event->answer = answer;
    post(std::move(event));
    (void)answer->done.wait(-1);
    return answer;
}

void SkypeApi::closeQueue() {
    std::lock_guard lock(queueLock_);
    queueClosed_ = true;
    events_.clear();
}

bool SkypeApi::onInitialize() {
    runtime::log_context scope(logContext);
    engine_.createDelegate();
    return true;
}

void SkypeApi::run() {
    runtime::log_context scope(logContext);
    runtime::logInfo("SkypeApi::run() enter");
    try {
        engine_.connect();
        while (!isStopRequested())
            if (const auto event = events_.get(-1))
                handle(*event);
    } catch (const std::exception& error) {
        runtime::logError("%s exception: %s", "SkypeApi::run", error.what());
    } catch (...) {
        runtime::logError("SkypeApi::run() unknown exception");
    }
    // Requests still queued are answered empty, and later ones at once.
    closeQueue();
    runtime::logInfo("SkypeApi::run() exit");
}

// The engine goes first: running recordings finish into their files before the temporary folder is
// cleared.
void SkypeApi::onUninitialize() {
    runtime::log_context scope(logContext);
    engine_.onUninitialize();
    clearTemporaryRecordings();
}

void SkypeApi::handle(SkypeApiEvent& event) {
    switch (event.kind) {
    case SkypeApiEventKind::GetChats:
        doGetChats(event);
        return;
    case SkypeApiEventKind::GetChatCount:
        doGetChatCount(event);
        return;
    case SkypeApiEventKind::ClearChatCache:
        chatIndex_.clear();
        return;
    case SkypeApiEventKind::GetCalls:
        doGetCalls(event);
        return;
    case SkypeApiEventKind::GetCallCount:
        doGetCallCount(event);
        return;
    case SkypeApiEventKind::ClearCallCache:
        callIndex_.clear();
        return;
    case SkypeApiEventKind::StartRecording:
        callLoggingErrors("SkypeApi::doStartRecording", [this] { doStartRecording(); });
        return;
    case SkypeApiEventKind::StopRecording:
        callLoggingErrors("SkypeApi::doStopRecording", [this] { doStopRecording(); });
        return;
    case SkypeApiEventKind::InstallMenu:
        callLoggingErrors("SkypeApi::doInstallMenu", [this, &event] { doInstallMenu(event); });
        return;
    case SkypeApiEventKind::KeepRecordings:
        (void)doKeepRecordings();
        return;
    case SkypeApiEventKind::GetFullNames:
        doGetFullNames(event);
        return;
    case SkypeApiEventKind::GetCallPartners:
        callLoggingErrors("SkypeApi::doGetCallPartners", [this, &event] { doGetCallPartners(event); });
        return;
    }
    runtime::logWarning("SkypeApi::onMessage() unknown event");
}

void SkypeApi::doGetChats(SkypeApiEvent& event) {
    if (!isConnected())
        return;
    buildChatIndexWhenEmpty(event.bookmark);
    event.answer->chats = ChatExporter(chatIndex_, pacing()).exportChats(event.bookmark, event.maxCount);
}

void SkypeApi::doGetChatCount(SkypeApiEvent& event) {
    if (!isConnected())
        return;
    buildChatIndexWhenEmpty(event.bookmark);
    event.answer->count = chatIndex_.count();
}

void SkypeApi::doGetCalls(SkypeApiEvent& event) {
    if (!isConnected())
        return;
    buildCallIndexWhenEmpty(event.bookmark);
    event.answer->calls = callIndex_.after(event.bookmark, event.maxCount);
    // Only files never tagged, by an older version or a crash: a tag written live knew more of the call.
    for (const auto& call : event.answer->calls)
        recording::tagRecording(*call, recording::EarlierTag::Keep);
}

void SkypeApi::doGetCallCount(SkypeApiEvent& event) {
    if (!isConnected())
        return;
    buildCallIndexWhenEmpty(event.bookmark);
    event.answer->count = callIndex_.count();
}

void SkypeApi::buildChatIndexWhenEmpty(const runtime::time& bookmark) {
    if (chatIndex_.isEmpty())
        chatIndex_.build(engine_.instances(), bookmark, pacing());
}

// A recording still being written is left out: it is handed on live once it finishes.
void SkypeApi::buildCallIndexWhenEmpty(const runtime::time& bookmark) {
    if (!callIndex_.isEmpty())
        return;
    CallIndex::Paths inProgress;
    for (const auto& sink : engine_.sinks())
        for (auto& file : dynamic_cast<SkypeEventSinkBase&>(*sink).callRecorder().recordingsInProgress())
            inProgress.insert(std::move(file));
    callIndex_.build(
        engine_.instances(), bookmark,
        [this](const std::string& skypeId) {
            return skypeId.empty() ? recording::temporaryRecordingsFolder()
                                   : recording::recordingsFolder(settings_, skypeId);
        },
        inProgress);
}

WorkerPacing SkypeApi::pacing() {
    return {[this] { return isStopRequested(); }};
}

void SkypeApi::doStartRecording() {
    for (const auto& sink : engine_.sinks())
        dynamic_cast<SkypeEventSinkBase&>(*sink).callRecorder().startRecording();
}

void SkypeApi::doGetCallPartners(SkypeApiEvent& event) {
    for (const auto& sink : engine_.sinks())
        if (const auto conference =
                dynamic_cast<SkypeEventSinkBase&>(*sink).callRecorder().conferenceInProgress()) {
            event.answer->partners = conference->partners();
            return;
        }
}

// A user Skype cannot tell of keeps no name; the others are still asked.
void SkypeApi::doGetFullNames(SkypeApiEvent& event) {
    const auto clients = engine_.instances();
    if (clients.empty())
        return;
    for (const auto& handle : event.handles)
        callLoggingErrors("SkypeApi::doGetFullNames", [&] {
            if (std::string name = clients.front()->property("USER", handle, "FULLNAME"); !name.empty())
                event.answer->names.emplace(handle, std::move(name));
        });
}

void SkypeApi::doStopRecording() {
    for (const auto& sink : engine_.sinks())
        if (const auto conference =
                dynamic_cast<SkypeEventSinkBase&>(*sink).callRecorder().conferenceInProgress())
            conference->stopRecording();
}

void SkypeApi::doInstallMenu(const SkypeApiEvent& event) {
    engine_.installMenuItem(event.menuContext, event.itemId, event.caption, event.iconPath);
}

bool SkypeApi::onConnected(const std::string& skypeId) {
    // Set before the listeners run, so that what they ask for while connecting is carried out.
    connected_ = true;
    bool accepted = false;
    try {
        accepted = askListenersToAccept(skypeId);
    } catch (const std::exception& error) {
        runtime::logError("SkypeApi::onConnected() exception: %s", error.what());
    }
    if (!accepted) {
        connected_ = false;
        return false;
    }
    {
        std::lock_guard lock(skypeIdLock_);
        lastSkypeId_ = skypeId;
    }
    core::TrayIndicator::instance().setSkypeConnected(true);
    return true;
}

bool SkypeApi::askListenersToAccept(const std::string& skypeId) {
    bool accepted = true;
    forEachListener([&](ISkypeEvents& listener) { accepted = listener.onConnected(skypeId); });
    return accepted;
}

void SkypeApi::onApiPending() {
    forEachListener([](ISkypeEvents& listener) { listener.onApiPending(); });
}

void SkypeApi::onDisconnected() {
    if (!connected_.exchange(false))
        return;
    forEachListener([](ISkypeEvents& listener) { listener.onDisconnected(); });
    core::TrayIndicator::instance().setSkypeConnected(false);
}

void SkypeApi::onChatActivity(const core::MessagePtr&) {}

void SkypeApi::onChatUpdate(const core::ChatPtr& chat, bool closed) {
    forEachListenerWhenConnected([&](ISkypeEvents& listener) { listener.onChatUpdate(chat, closed); });
}

void SkypeApi::onMenuItemClicked(const std::string& menuItemId, const std::string& userHandle,
                                 const core::ChatPtr& chat) {
    forEachListenerWhenConnected(
        [&](ISkypeEvents& listener) { listener.onMenuItemClicked(menuItemId, userHandle, chat); });
}

void SkypeApi::onChatOpened(const std::string& chatName) {
    forEachListenerWhenConnected([&](ISkypeEvents& listener) { listener.onChatOpened(chatName); });
}

// A recording finishes after its client has gone as well (logged out, quit or vanished mid-call), and
// its file is still the user's call.
void SkypeApi::onCallRecorded(const core::CallRecordPtr& call) {
    forEachListener([&](ISkypeEvents& listener) { listener.onCallRecorded(call); });
}

void SkypeApi::onAttachPendingTimeout() {
    forEachListener([](ISkypeEvents& listener) { listener.onAttachPendingTimeout(); });
}

void SkypeApi::forEachListener(const std::function<void(ISkypeEvents&)>& call) {
    runtime::scoped_lock lock(listenersLock_);
    for (auto* listener : listeners_)
        call(*listener);
}

void SkypeApi::forEachListenerWhenConnected(const std::function<void(ISkypeEvents&)>& call) {
    if (isConnected())
        forEachListener(call);
}

// Only files still in the temporary folder move: a recording kept on disk anyway is where it belongs. A
// file that cannot move stays listed, so that shutdown tries again and leaves the folder in place.
bool SkypeApi::doKeepRecordings() {
    std::vector<std::filesystem::path> files;
    {
        std::lock_guard lock(keptLock_);
        files.swap(keptFiles_);
    }
    const auto temporary = recording::temporaryRecordingsFolder();
    std::vector<std::filesystem::path> failed;
    for (const auto& file : files) {
        if (file.parent_path() != temporary || !std::filesystem::exists(file))
            continue;
        try {
            const auto target = keptRecordingsFolder();
            moveRecordingInto(file, target);
            runtime::logNotice("recording not stored in the mailbox, kept in the call folder: %s",
                               (target / file.filename()).c_str());
        } catch (const std::exception& error) {
            runtime::logError("SkypeApi::doKeepRecordings() exception: %s", error.what());
            failed.push_back(file);
        }
    }
    std::lock_guard lock(keptLock_);
    keptFiles_.insert(keptFiles_.end(), failed.begin(), failed.end());
    return failed.empty();
}

// Recordings not known to be stored move to the call folder, where the next start finds them again; the
// rest of the temporary folder goes. A failed move keeps the folder.
void SkypeApi::clearTemporaryRecordings() {
    try {
        const bool declinedKept = doKeepRecordings();
        const auto folder = recording::temporaryRecordingsFolder();
        const auto unstored = unstoredRecordings(folder, settings_.getCallBookmark());
        if (!unstored.empty()) {
            const auto target = keptRecordingsFolder();
            for (const auto& file : unstored)
                moveRecordingInto(file, target);
        }
        if (declinedKept)
            std::filesystem::remove_all(folder);
    } catch (const std::exception& error) {
        runtime::logError("SkypeApi::onUninitialize() exception: %s", error.what());
    }
}

// The folder of the user who was connected last; the call folder itself when nobody connected.
std::filesystem::path SkypeApi::keptRecordingsFolder() {
    std::string skypeId;
    {
        std::lock_guard lock(skypeIdLock_);
        skypeId = lastSkypeId_;
    }
    if (!skypeId.empty())
        return recording::recordingsFolder(settings_, skypeId);
    auto folder = settings_.getCallFolder();
    if (!runtime::createDirectories(folder))
        throw runtime::pruntime_error(runtime::formatText("cannot create folder: '%s'", folder.c_str()));
    return folder;
}

} // namespace skype
