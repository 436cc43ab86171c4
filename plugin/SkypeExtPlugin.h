#pragma once

#include "core/ApiGuard.h"
#include "core/Plugin.h"
#include "mailbox/IForwardingEventObserver.h"
#include "plugin/RecordingsQueue.h"
#include "recording/Transcriber.h"
#include "runtime/timer_registration.h"
#include "skype/ISkypeEvents.h"
#include "skype/SkypeApiImpl.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace skype {

class SkypeApi;
class SkypeExtGui;
class SkypeHook;
class SkypeProperties;

// The plugin of the Skype network: assembles the settings, the hook, the history, the GUI bridge and the
// storage server for the core, and owns the Skype worker. As the worker's listener it installs the
// program's menu items in Skype, hands chat updates to the hook, holds finished recordings until the
// user's save decision is known, and tells the tray window about the Skype connection, menu clicks and
// forwarding results.
class SkypeExtPlugin final : public core::Plugin,
                             public ISkypeEvents,
                             public mailbox::IForwardingEventObserver {
public:
    static constexpr int32_t recordingsPeriodMs = 500;

    // The settings file at that path; the clock times the Skype disconnections. Transcripts are made at
    // idle priority, as users get them, unless told otherwise.
    explicit SkypeExtPlugin(
        const std::string& settingsPath, SkypeApiTimings timings = {},
        core::ApiGuard::Clock clock = &runtime::time::now,
        recording::Transcriber::Scheduling transcribing = recording::Transcriber::Scheduling::Idle);
    ~SkypeExtPlugin() override;

    void stop() override;
    // A full relogin replaces the server first, for changed mailbox settings.
    void relogin(bool full) override;

    // Where the tray window registers its observer.
    [[nodiscard]] SkypeExtGui& skypeGui();

    // The tray window's recording commands, for the call in progress on every client; ignored while the
    // plugin is stopped.
    void startRecording();
    void stopRecording();
    // The partners of the call in progress, asked of Skype: it waits for Skype's replies.
    [[nodiscard]] core::Participants callPartners();
    // The full names of these users, asked of Skype: it waits for Skype's replies.
    [[nodiscard]] std::map<std::string, std::string> fullNames(const std::vector<std::string>& handles);

    // The product's settings-help page, which the tray window opens.
    [[nodiscard]] static std::string settingsHelpAddress();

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

    void onForwarded() override;
    void onForwardFailed(const std::string& error) override;

protected:
    void createComponents(core::PluginComponents& components) override;
    void destroyComponents(core::PluginComponents& components) override;

private:
    void startWorker();
    void installMenuItems();
    void handleRecordings();
    void cancelRecordingsTimer();
    void keepRecordingDetails(const core::CallRecord& call);
    void transcribe(const core::CallRecordPtr& call);
    // Calls the tray window's observer, when the GUI bridge and an observer exist.
    template <class Call> void notifyObserver(Call call);

    const SkypeApiTimings timings_;
    std::unique_ptr<SkypeApi> worker_;
    // Owned by the components; set while they exist. The worker's callers read them.
    std::atomic<SkypeHook*> hook_ = nullptr;
    std::atomic<SkypeExtGui*> gui_ = nullptr;
    std::atomic<SkypeProperties*> settings_ = nullptr;
    core::ApiGuard apiGuard_;
    RecordingsQueue recordings_;
    std::unique_ptr<recording::Transcriber> transcriber_;
    std::mutex recordingsTimerLock_; // guards the timer; let go before stop() waits for a call under way
    runtime::timer_registration recordingsTimer_;
};

} // namespace skype
