#pragma once

#include "runtime/thread.h"
#include "runtime/timer_registration.h"
#include "skype/ApiTransportTimings.h"
#include "skype/ISkypeDelegateOwner.h"
#include "skype/ISkypeTransport.h"
#include "skype/ReplyLedger.h"

#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>

namespace sdbus {
class IProxy;
class MethodCall;
class Message;
} // namespace sdbus

namespace skype {

// The program's end of Skype's own Linux transport: Skype owns com.Skype.API and answers Invoke calls on
// /com/Skype; the program exports /com/Skype/Client for Skype's Notify calls on its own connection, with
// an event loop on the delegate thread. Attaching is the NAME handshake; Skype's presence is the owner of
// its name. Everything that arrives reaches the owner on the delegate thread in arrival order, a reply
// once, whichever road it took. Construction starts the thread; destruction disconnects and joins it.
class CSkypeApiDelegate final : public runtime::thread, public ISkypeTransport {
public:
    explicit CSkypeApiDelegate(ISkypeDelegateOwner& owner, ApiTransportTimings timings = {});
    ~CSkypeApiDelegate() override;

    // Attaches to the name's owner, unless attached or attaching already.
    void Connect() override;
    void Disconnect() override;
    [[nodiscard]] bool SendCommand(const std::string& window, const std::string& text) override;
    void PostCommand(const std::string& window, const std::string& text,
                     std::function<void(bool)> verdict) override;
    [[nodiscard]] std::string ownWindow() const override;
    // Whether the window is the Skype this transport talks to. Any thread.
    [[nodiscard]] bool reaches(const std::string& window) const;

protected:
    bool onInitialize() override;
    void run() override;
    void requestStop() override;

private:
    struct Bus;

    void openBus();
    void closeBus();
    void leaveLoop();
    void handleNotifyCall(sdbus::MethodCall call);
    void handleNameOwnerChanged(sdbus::Message& signal);
    void onOwnerFound(const std::string& skype);
    void onNameAnswer(const std::string& skype, const std::string& answer);
    void onNameFailed(const std::string& skype, const std::string& error);
    void onSkypeGone();
    void setSkype(std::string skype);
    void onReturned(const std::string& window, const std::string& sent, const std::string& returned);
    void hand(const std::string& window, const std::string& line);
    void retryLater();
    void stopRetrying();
    [[nodiscard]] sdbus::IProxy& proxyFor(const std::string& window);

    ISkypeDelegateOwner& owner_;
    const ApiTransportTimings timings_;
    ReplyLedger ledger_;

    // Only the delegate thread changes these: the name's owner we talk to (empty when none is known; other
    // threads read it under its lock), whether it accepted us, and whether a NAME is on its way.
    mutable std::mutex skypeLock_;
    std::string skype_;
    bool attached_ = false;
    bool naming_ = false;

    std::thread::id delegateThread_;
    // Shared by every use of the bus from any thread, exclusive while the delegate thread closes it.
    mutable std::shared_mutex busLifetime_;
    // Guards the proxy cache inside the bus; never held while calling into the bus.
    std::mutex proxiesLock_;
    std::unique_ptr<Bus> bus_;

    std::mutex retryLock_; // never taken by the retry timer's callback
    runtime::timer_registration retry_;
};

} // namespace skype
