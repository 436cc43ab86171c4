#pragma once

#include "core/CallRecord.h"
#include "core/Chat.h"
#include "plugin/CallIndex.h"
#include "plugin/ChatIndex.h"
#include "plugin/HistoryAnswer.h"
#include "plugin/SkypeApiEvent.h"
#include "plugin/WorkerPacing.h"
#include "runtime/critical_section.h"
#include "runtime/msg_queue.h"
#include "runtime/thread.h"
#include "runtime/time.h"
#include "skype/ISkypeEvents.h"
#include "skype/SkypeApiImpl.h"
#include "skype/SkypeEnumerations.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace skype {

class SkypeProperties;

// The worker thread that owns the Skype connection: it runs the command engine, relays the engine's events
// to its listeners, exports the chat and call history newer than a bookmark, and runs the recording and
// menu commands on every attached client. Requests from other threads become events on its queue; the
// history requests wait for their answer, the others only post.
class SkypeApi final : public runtime::thread, public ISkypeEvents {
public:
    explicit SkypeApi(SkypeProperties& settings, SkypeApiTimings timings = {});
    ~SkypeApi() override;

    // Listeners must not add listeners from within their events.
    void addListener(ISkypeEvents& listener);

    // The history requests answer nothing at once while not connected or once the worker has ended.
    [[nodiscard]] core::ChatList getChats(const runtime::time& bookmark, int32_t maxCount);
    [[nodiscard]] int32_t getChatCount(const runtime::time& bookmark);
    void clearChatCache();
    [[nodiscard]] core::CallRecordList getCalls(const runtime::time& bookmark, int32_t maxCount);
    [[nodiscard]] int32_t getCallCount(const runtime::time& bookmark);
    void clearCallCache();
    // The partners of the call in progress; none while not connected or without a call.
    [[nodiscard]] core::Participants callPartners();
    // The full names that Skype knows of these users; a user without one is left out.
    [[nodiscard]] std::map<std::string, std::string> fullNames(const std::vector<std::string>& handles);

    // Recording commands and menu installation apply to every attached client; ignored while not connected.
    void startRecording();
    void stopRecording();
    void installMenu(MenuContext context, const std::string& itemId, const std::string& caption,
                     const std::string& iconPath);

    // The user declined storing the call in the mailbox: its recording files waiting in the temporary
    // folder move to the call folder, never deleted. Also done at shutdown if the worker never got to it.
    void keepRecording(const core::CallRecord& call);

    [[nodiscard]] bool isConnected() const { return connected_.load(); }

    void requestStop() override;

    // The engine's events, relayed to the listeners under the listener lock.
    bool onConnected(const std::string& skypeId) override;
    void onApiPending() override;
    void onDisconnected() override;
    void onChatActivity(const core::MessagePtr& message) override;
    void onChatUpdate(const core::ChatPtr& chat, bool closed) override;
    void onMenuItemClicked(const std::string& menuItemId, const std::string& userHandle,
                           const core::ChatPtr& chat) override;
    void onChatOpened(const std::string& chatName) override;
    void onCallRecorded(const core::CallRecordPtr& call) override;
    void onAttachPendingTimeout() override;

protected:
    bool onInitialize() override;
    void run() override;
    void onUninitialize() override;

private:
    void post(std::unique_ptr<SkypeApiEvent> event);
    [[nodiscard]] std::shared_ptr<HistoryAnswer> ask(SkypeApiEventKind kind, const runtime::time& bookmark,
                                                     int32_t maxCount = 0);
    void closeQueue();

    void handle(SkypeApiEvent& event);
    void doGetChats(SkypeApiEvent& event);
    void doGetChatCount(SkypeApiEvent& event);
    void doGetCalls(SkypeApiEvent& event);
    void doGetCallCount(SkypeApiEvent& event);
    void doStartRecording();
    void doStopRecording();
    void doGetCallPartners(SkypeApiEvent& event);
    void doGetFullNames(SkypeApiEvent& event);
    void doInstallMenu(const SkypeApiEvent& event);
    void buildChatIndexWhenEmpty(const runtime::time& bookmark);
    void buildCallIndexWhenEmpty(const runtime::time& bookmark);
    [[nodiscard]] WorkerPacing pacing();

    void forEachListener(const std::function<void(ISkypeEvents&)>& call);
    void forEachListenerWhenConnected(const std::function<void(ISkypeEvents&)>& call);
    [[nodiscard]] bool askListenersToAccept(const std::string& skypeId);

    [[nodiscard]] bool doKeepRecordings();
    void clearTemporaryRecordings();
    [[nodiscard]] std::filesystem::path keptRecordingsFolder();

    SkypeProperties& settings_;

    runtime::critical_section listenersLock_;
    std::vector<ISkypeEvents*> listeners_; // not owned
    std::atomic<bool> connected_ = false;
    std::mutex skypeIdLock_;
    std::string lastSkypeId_; // of the last accepted connection
    std::mutex keptLock_;
    std::vector<std::filesystem::path> keptFiles_; // declined recordings still to move

    // The worker thread's own.
    ChatIndex chatIndex_;
    CallIndex callIndex_;

    // Closed when the loop has ended; the lock keeps a request from slipping in behind the closing.
    std::mutex queueLock_;
    bool queueClosed_ = false;
    runtime::msg_queue<std::unique_ptr<SkypeApiEvent>> events_;

    SkypeApiImpl engine_; // last: it calls back into everything above until it is uninitialised
};

} // namespace skype
