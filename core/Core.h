#pragma once

#include "core/CoreContext.h"
#include "core/CoreEvent.h"
#include "core/CoreFsm.h"
#include "core/CoreRunner.h"
#include "core/HookHandler.h"
#include "core/ServerHandler.h"
#include "runtime/msg_queue.h"
#include "runtime/thread.h"
#include "runtime/time.h"
#include "runtime/timer_registration.h"

#include <memory>
#include <string>

namespace core {

class TimerTickEvent;

class Plugin;

// The thread that owns the conversation logic of one messenger network. Everything reaches it as an
// event in its queue, from the hook, the server, the timer pool and the plugin; it hands the events one
// at a time to its state machine, which no other thread touches. An exception while handling an event
// ends the process: a broken state machine cannot be trusted to store anything correctly.
class Core : public runtime::thread, public HookHandler, public ServerHandler, public CoreRunner {
public:
    // The plugin outlives the core.
    explicit Core(Plugin& plugin, CoreClock clock = &runtime::time::now);
    ~Core() override;

    [[nodiscard]] bool start() override;
    [[nodiscard]] bool stop() override;
    [[nodiscard]] bool isRunning() const override;
    void mute(bool muted) override;
    void relogin(bool full) override;

    // Any thread; the queue takes ownership.
    void post(std::unique_ptr<CoreEvent> event);

    void onNewMessage(const MessagePtr& message) override;
    void onChatUpdate(const ChatPtr& chat, bool force) override;
    void onSaveRecording(const CallRecordPtr& call) override;

    void onLoginAck() override;
    void onLoginNac(const std::string& error) override;
    void onDisconnect(const std::string& reason) override;
    void onSaveMessageAck(const MessagePtr& message) override;
    void onSaveChatAck(const ChatPtr& chat) override;
    void onSaveCallAck(const CallRecordPtr& call) override;
    void onSyncMessages(const MessageList& messages) override;

    // Also wakes the loop with a null event.
    void requestStop() override;

protected:
    bool onInitialize() override;
    void run() override;
    void onUninitialize() override;

private:
    void registerHandlers();
    void handle(CoreEvent& event);
    void advanceTimers(const TimerTickEvent& tick);
    void scheduleTick();

    Plugin& plugin_;
    runtime::msg_queue<std::unique_ptr<CoreEvent>> events_;
    CoreFsm fsm_;
    // The tick timer waits, in one-second ticks, for the next timer of the state machine to fall due, so
    // that a core whose state has no timer running is not woken at all. Used on the core's thread only.
    runtime::timer_registration tick_;
    int32_t scheduledTicks_ = 0;
    uint64_t schedule_ = 0;
    uint64_t scheduledForChanges_ = 0;
};

} // namespace core
