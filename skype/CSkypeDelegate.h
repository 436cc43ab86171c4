#pragma once

#include "runtime/thread.h"
#include "skype/ISkypeDelegateOwner.h"
#include "skype/ISkypeTransport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

namespace sdbus {
class IProxy;
class MethodCall;
class Message;
} // namespace sdbus

namespace skype {

// The program's end of the Skype client channel: its own session-bus connection (the "window", known by
// the connection's unique name) with an event loop on the delegate thread. Incoming attach messages and
// lines of text are handed to the owner on that thread in arrival order; lines go out by synchronous calls
// from any thread. Construction starts the thread; destruction disconnects and joins it.
class CSkypeDelegate final : public runtime::thread, public ISkypeTransport {
public:
    explicit CSkypeDelegate(ISkypeDelegateOwner& owner);
    ~CSkypeDelegate() override;

    // Broadcasts the discover signal; every client answers with an attach message.
    void Connect() override;
    // Ends the event loop; afterwards nothing arrives any more and nothing can be sent.
    void Disconnect() override;
    // Hands one line to a client's window and waits for its verdict: true when it handled the line.
    [[nodiscard]] bool SendCommand(const std::string& window, const std::string& text) override;
    // Hands one line to a client's window without waiting, so that the delegate thread may send while
    // other clients' lines keep coming in. The verdict goes to the callback on the delegate thread; a
    // client that gives none within a short time-out has failed. No verdict comes when the loop ends first.
    void PostCommand(const std::string& window, const std::string& text,
                     std::function<void(bool)> verdict) override;
    // The own window handle; empty before the connection opened and after the loop ended.
    [[nodiscard]] std::string ownWindow() const override;

protected:
    bool onInitialize() override;
    void run() override;
    void requestStop() override;

private:
    struct Bus;

    void openBus();
    void closeBus();
    void leaveLoop();
    void handleAttachCall(sdbus::MethodCall call);
    void handleCopyDataCall(sdbus::MethodCall call);
    void handleAttachSignal(sdbus::Message& signal);
    void watchForVanishing(const std::string& window);
    // Forgets a client that left the bus, and its watch; false when it was not attached.
    bool forgetClient(const std::string& window);
    void handleNameOwnerChanged(sdbus::Message& signal);
    [[nodiscard]] bool isOnBus(const std::string& window);
    uint32_t onAttach(const std::string& window, uint32_t value);
    uint32_t onCopyData(const std::string& window, const std::vector<uint8_t>& data);
    [[nodiscard]] sdbus::IProxy& proxyFor(const std::string& window);
    [[nodiscard]] bool callFromDelegateThread(sdbus::IProxy& proxy, const std::vector<uint8_t>& data);

    ISkypeDelegateOwner& owner_;
    // Clients that reported a successful attach and have not left the bus since (a bus name is never
    // used again); only the delegate thread touches it.
    std::set<std::string> attached_;
    std::thread::id delegateThread_;
    // Shared by every use of the bus from any thread, exclusive while the delegate thread closes it.
    mutable std::shared_mutex busLifetime_;
    // Guards the proxy cache inside the bus; never held while calling into the bus.
    std::mutex proxiesLock_;
    std::unique_ptr<Bus> bus_;
};

} // namespace skype
