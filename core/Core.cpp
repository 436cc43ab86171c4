#include "core/Core.h"

#include "core/CoreEvents.h"
#include "core/FatalError.h"
#include "core/Plugin.h"
#include "runtime/log.h"
#include "runtime/pruntime_error.h"

#include <exception>

namespace core {

namespace {

constexpr const char* logContext = "[core] ";
constexpr int32_t tickPeriodMs = 1000;

} // namespace

Core::Core(Plugin& plugin, CoreClock clock)
    : runtime::thread("noname"), plugin_(plugin), fsm_(plugin, std::move(clock)) {
    setTerminateHandler(&unexpectedHandler);
}

Core::~Core() {
    (void)stop();
}

bool Core::start() {
    return runtime::thread::start();
}

bool Core::stop() {
    return runtime::thread::stop();
}

bool Core::isRunning() const {
    return runtime::thread::isRunning();
}

void Core::mute(bool muted) {
    post(std::make_unique<MuteEvent>(muted ? 1 : 0));
}

// A full login registers with the components first, since the plugin may have replaced its server.
void Core::relogin(bool full) {
    if (full) {
        registerHandlers();
        post(std::make_unique<LogoutEvent>());
    }
    post(std::make_unique<LoginEvent>());
}

void Core::post(std::unique_ptr<CoreEvent> event) {
    events_.put(std::move(event));
}

void Core::onNewMessage(const MessagePtr& message) {
    post(std::make_unique<NewMessageEvent>(message));
}

void Core::onChatUpdate(const ChatPtr& chat, bool force) {
    post(std::make_unique<ChatUpdateEvent>(chat, force));
}

void Core::onSaveRecording(const CallRecordPtr& call) {
    post(std::make_unique<SaveRecordingEvent>(call));
}

void Core::onLoginAck() {
    post(std::make_unique<LoginAckEvent>());
}

void Core::onLoginNac(const std::string& error) {
    post(std::make_unique<LoginNacEvent>(error));
}

void Core::onDisconnect(const std::string& reason) {
    post(std::make_unique<DisconectEvent>(reason));
}

void Core::onSaveMessageAck(const MessagePtr& message) {
    post(std::make_unique<SaveMessageAckEvent>(message));
}

void Core::onSaveChatAck(const ChatPtr& chat) {
    post(std::make_unique<SaveChatAckEvent>(chat));
}

void Core::onSaveCallAck(const CallRecordPtr& call) {
    post(std::make_unique<SaveCallAckEvent>(call));
}

void Core::onSyncMessages(const MessageList& messages) {
    post(std::make_unique<SyncMessagesEvent>(messages));
}

void Core::requestStop() {
    runtime::thread::requestStop();
    post(nullptr);
}

// A component missing here would make every event fail; the start fails instead, before anything is
// registered, and the plugin reports that the core could not start.
bool Core::onInitialize() {
    runtime::log_context scope(logContext);
    runtime::logNotice("Kestrin core started");
    try {
        registerHandlers();
    } catch (const std::exception& error) {
        runtime::logError("Core::onInitialize() exception: %s", error.what());
        return false;
    }
    scheduleTick();
    post(std::make_unique<LoginEvent>());
    return true;
}

void Core::registerHandlers() {
    Hook& hook = plugin_.hook();
    Server& server = plugin_.server();
    const int32_t networkKey = plugin_.properties().networkKey();
    hook.setHandler(this);
    server.addHandler(networkKey, this);
}

void Core::run() {
    runtime::log_context scope(logContext);
    runtime::logInfo("Core::run() enter");
    try {
        while (!isStopRequested()) {
            const std::unique_ptr<CoreEvent> event = events_.get(-1);
            if (event)
                handle(*event);
        }
    } catch (const std::exception& error) {
        fatalError(runtime::formatText("Core::run() exception: %s", error.what()));
    } catch (...) {
        fatalError("Core::run() unknown exception");
    }
    runtime::logInfo("Core::run() exit");
}

void Core::handle(CoreEvent& event) {
    try {
        if (event.id() == TimerTickEvent::eventId)
            advanceTimers(static_cast<const TimerTickEvent&>(event));
        else
            fsm_.process(event.id(), event);
    } catch (...) {
        runtime::logError("Core::onMessage() exception on handling event: %d", event.id());
        throw;
    }
    scheduleTick();
}

// A tick of a schedule already replaced belongs to timers that are gone.
void Core::advanceTimers(const TimerTickEvent& tick) {
    if (tick.schedule == 0 || tick.schedule == schedule_)
        fsm_.tick(tick.ticks);
}

// The timer keeps running while the state and its next due timer stay; a new state's timers start from
// nought, so the wait starts again with them.
void Core::scheduleTick() {
    const int32_t ticks = fsm_.ticksToNextTimer().value_or(0);
    if (ticks == scheduledTicks_ && fsm_.changes() == scheduledForChanges_ &&
        (ticks == 0 || tick_.isActive()))
        return;
    scheduledTicks_ = ticks;
    scheduledForChanges_ = fsm_.changes();
    const uint64_t schedule = ++schedule_;
    if (ticks == 0) {
        tick_.cancel();
        return;
    }
    tick_ = runtime::timer_registration(ticks * tickPeriodMs, [this, ticks, schedule] {
        post(std::make_unique<TimerTickEvent>(ticks, schedule));
    });
}

void Core::onUninitialize() {
    runtime::log_context scope(logContext);
    tick_.cancel();
    plugin_.server().removeHandler(plugin_.properties().networkKey());
    plugin_.hook().clearHandler();
    runtime::logNotice("Kestrin core finished");
}

} // namespace core
