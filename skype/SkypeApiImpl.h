#pragma once

#include "runtime/critical_section.h"
#include "runtime/timer_registration.h"
#include "skype/ApiTransportTimings.h"
#include "skype/ISkypeDelegateOwner.h"
#include "skype/ISkypeEventsImpl.h"
#include "skype/ISkypeLineSender.h"
#include "skype/InstanceReaper.h"
#include "skype/SkypeEnumerations.h"
#include "skype/SkypeEventSinkFactory.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

namespace skype {

class ISkype;
class ISkype4COMEvents;
class ISkypeEvents;
class ISkypeTransport;
class SkypeApiHandler;

struct SkypeApiTimings {
    int32_t attachPendingMs = 30000; // how often a client still asking its user is reported
    int32_t reattachMs = 35000;      // how often discover is repeated after a client announced itself
    int32_t replyTimeoutMs = 10000;  // how long a request waits for its reply
};

// The command engine over the Skype transport: runs the attach handshake, keeps one instance (request
// handler with feedback thread, object model, notification sink) per attached client, and relays the
// sinks' events to its event target without the window.
class SkypeApiImpl final : public ISkypeDelegateOwner, public ISkypeEventsImpl, private ISkypeLineSender {
public:
    SkypeApiImpl(ISkypeEvents& eventTarget, SkypeEventSinkFactory sinkFactory, SkypeApiTimings timings = {},
                 ApiTransportTimings apiTransportTimings = {});
    ~SkypeApiImpl() override;
    SkypeApiImpl(const SkypeApiImpl&) = delete;
    SkypeApiImpl& operator=(const SkypeApiImpl&) = delete;

    // Opens the transports: Skype's own for a Skype that owns its bus name, the discover mapping for every
    // other client. The Skype worker calls it from its initialisation.
    void createDelegate();
    // Starts attaching, when the transport is open.
    void connect();
    // Closes the transport, stops the timers and tears every instance down.
    void onUninitialize();

    // The object models of all attached clients, in window order.
    [[nodiscard]] std::vector<std::shared_ptr<ISkype>> instances() const;
    // Their notification sinks, in the same order.
    [[nodiscard]] std::vector<std::shared_ptr<ISkype4COMEvents>> sinks() const;
    // Adds the program's menu item to every attached client. The instances are listed under the lock and
    // asked without it; the first failure ends the round.
    void installMenuItem(MenuContext context, const std::string& id, const std::string& caption,
                         const std::string& icon);

    // From the transport, on the delegate thread.
    void OnAttachmentStatus(const std::string& window, AttachStatus status) override;
    void OnSkypeMessage(const std::string& window, const std::string& text) override;

    // From the sinks.
    bool onConnected(const std::string& window, const std::string& skypeId) override;
    void onApiPending(const std::string& window) override;
    void onDisconnected(const std::string& window) override;
    void onChatActivity(const std::string& window, const core::MessagePtr& message) override;
    void onChatUpdate(const std::string& window, const core::ChatPtr& chat, bool closed) override;
    void onMenuItemClicked(const std::string& window, const std::string& menuItemId,
                           const std::string& userHandle, const core::ChatPtr& chat) override;
    void onChatOpened(const std::string& window, const std::string& chatName) override;
    void onCallRecorded(const std::string& window, const core::CallRecordPtr& call) override;
    void onAttachPendingTimeout(const std::string& window) override;

private:
    struct Instance {
        std::shared_ptr<SkypeApiHandler> handler;
        std::shared_ptr<ISkype> skype;
        std::shared_ptr<ISkype4COMEvents> sink;
    };

    void sendRawLine(const std::string& window, const std::string& line) override;

    void handleStatus(const std::string& window, AttachStatus status);
    void onSuccess(const std::string& window);
    void sendProtocol(const std::string& window);
    void onPendingAuthorization();
    void onRefused();
    void onNotAvailable(const std::string& window);
    void onApiAvailable();
    void postStatus(const std::string& window, AttachStatus status);

    [[nodiscard]] Instance createInstance(const std::string& window);
    static void tearDown(const Instance& instance);
    void closeDelegate();

    void startTimer(runtime::timer_registration& timer, int32_t periodMs, void (SkypeApiImpl::*onFiring)());
    void cancelTimer(runtime::timer_registration& timer);
    void onAttachPendingTimer();
    void onReattachTimer();

    ISkypeEvents& eventTarget_;
    const SkypeEventSinkFactory sinkFactory_;
    const SkypeApiTimings timings_;
    const ApiTransportTimings apiTransportTimings_;

    mutable runtime::critical_section lock_; // the instance table
    std::map<std::string, Instance> instances_;

    // Shared while a line is sent or discover broadcast, exclusive while the transport is made or dropped;
    // never held while waiting for the engine's lock.
    mutable std::shared_mutex delegateLock_;
    std::unique_ptr<ISkypeTransport> delegate_;

    std::mutex timersLock_; // never taken by the timers' own callbacks
    runtime::timer_registration attachPending_;
    runtime::timer_registration reattach_;

    InstanceReaper reaper_;
    bool uninitialized_ = false;
};

} // namespace skype
