#include "core/CoreState.h"

#include "core/Gui.h"
#include "core/History.h"
#include "core/Properties.h"
#include "core/Server.h"
#include "core/SyncChain.h"
#include "runtime/log.h"

namespace core {

namespace {

constexpr const char* defaultLoginError = "Invalid user name or password";

} // namespace

void CoreState::loginRequest() {
    runtime::logNotice("login request...");
    CoreContext& context = core();
    context.server().login(context.properties().getLogin(), false);
    context.gui().refresh();
}

void CoreState::loginRejected(LoginNacEvent& event) {
    Gui& gui = core().gui();
    gui.refresh();
    gui.loginFailed(event.error.empty() ? defaultLoginError : event.error);
}

// Reconnecting is the server's business; it reports a new login result when it is back.
void CoreState::disconnected() {
    core().gui().refresh();
}

void CoreState::logout() {
    runtime::logNotice("logging out...");
    core().server().logout();
    core().gui().refresh();
}

void CoreState::mute(MuteEvent& event) {
    core().setMuted(event.flag != 0);
}

bool CoreState::profilesToSync(CoreEvent&) {
    return SyncChain(core()).profiles();
}

bool CoreState::contactsToSync(CoreEvent&) {
    return SyncChain(core()).contacts();
}

bool CoreState::historyToSync(CoreEvent&) {
    return SyncChain(core()).history();
}

bool CoreState::chatsToSync(CoreEvent&) {
    return SyncChain(core()).chats();
}

bool CoreState::callsToSync(CoreEvent&) {
    return SyncChain(core()).calls();
}

void CoreState::saveMessage(NewMessageEvent& event) {
    MessagePtr message = storableMessage(event.message);
    if (!core().isMuted(message->time))
        runtime::logInfo("saving message: %s...", timeText(message->time).c_str());
    core().server().saveMessage(message, true);
}

void CoreState::messageSaved(SaveMessageAckEvent& event) {
    runtime::logInfo("message saved: %s", timeText(event.message->time).c_str());
    advanceBookmark(event.message->time);
    core().gui().onMessageSaved(event.message);
}

void CoreState::saveChat(ChatUpdateEvent& event) {
    event.chat->setNetworkKey(core().networkKey());
    runtime::logInfo(event.force ? "force saving chat: %s..." : "saving chat: %s...",
                     timeText(event.chat->timestamp()).c_str());
    core().server().saveChat(event.chat, event.force);
}

void CoreState::chatSaved(SaveChatAckEvent& event) {
    runtime::logInfo("chat saved: %s", timeText(event.chat->timestamp()).c_str());
    advanceBookmark(event.chat->timestamp());
}

void CoreState::saveRecording(SaveRecordingEvent& event) {
    (void)storeRecording(event.call);
}

void CoreState::callSaved(SaveCallAckEvent& event) {
    advanceCallBookmark(event.call->startTime);
}

void CoreState::startBackSync() {
    CoreContext& context = core();
    if (!context.properties().isBisync())
        return;
    runtime::logNotice("start back synchronization...");
    context.setBackSyncRunning(true);
    context.server().backSync(context.networkKey(), context.properties().getBisyncBookmark(), Contact());
}

void CoreState::backSyncTick() {
    if (!core().isBackSyncRunning())
        startBackSync();
}

void CoreState::backSyncMessages(SyncMessagesEvent& event) {
    CoreContext& context = core();
    const MessageList& messages = event.messages;
    if (messages.empty() ||
        (messages.size() == 1 && messages.front()->time == context.properties().getBisyncBookmark())) {
        runtime::logNotice("back synchronization finished");
        context.setBackSyncRunning(false);
        return;
    }
    const runtime::time& last = messages.back()->time;
    runtime::logInfo("back sync messages, count: %d, from: %s, to: %s...", static_cast<int>(messages.size()),
                     timeText(messages.front()->time).c_str(), timeText(last).c_str());
    context.history().putMessages(messages);
    context.properties().setBisyncBookmark(last);
    context.server().backSync(context.networkKey(), last, Contact());
}

MessagePtr CoreState::storableMessage(const MessagePtr& message) const {
    auto stored = std::make_shared<Message>(*message);
    stored->networkKey = core().networkKey();
    if (core().isMuted(stored->time)) {
        runtime::logInfo("message muted: %s", timeText(stored->time).c_str());
        stored->text.clear();
    }
    return stored;
}

bool CoreState::storeRecording(const CallRecordPtr& call) const {
    if (call->recordingDecision == RecordingDecision::Declined) {
        runtime::logDebug("CoreState::saveRecording() recording to server declined for this call");
        advanceCallBookmark(call->startTime);
        return false;
    }
    if (!core().properties().isRecordToServer()) {
        runtime::logDebug("CoreState::saveRecording() recording calls to server disabled");
        advanceCallBookmark(call->startTime);
        return false;
    }
    call->networkKey = core().networkKey();
    core().server().saveRecording(call);
    return true;
}

void CoreState::saveContacts(const std::vector<Contact>& contacts) const {
    MessageList messages;
    for (const Contact& contact : contacts) {
        MessagePtr message = newEmptyMessage();
        message->author = contact;
        message->networkKey = core().networkKey();
        messages.push_back(std::move(message));
    }
    runtime::logInfo("saving contacts, count: %d", static_cast<int>(messages.size()));
    core().server().saveMessages(messages, true);
}

void CoreState::advanceBookmark(const runtime::time& time) const {
    Properties& properties = core().properties();
    if (time > properties.getBookmark())
        properties.setBookmark(time);
}

void CoreState::advanceCallBookmark(const runtime::time& time) const {
    Properties& properties = core().properties();
    if (time > properties.getCallBookmark())
        properties.setCallBookmark(time);
}

std::string CoreState::timeText(const runtime::time& time) {
    return time.format(runtime::time::standardForm);
}

} // namespace core
