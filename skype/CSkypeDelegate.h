#pragma once

#include "skype/DelegateBus.h"
#include "skype/ISkypeDelegateOwner.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace sdbus {
class MethodCall;
} // namespace sdbus

namespace skype {

// The program's end of the Skype client channel: its own session-bus connection (the "window", known by
// the connection's unique name) with an event loop on the delegate thread. Incoming attach messages and
// lines of text are handed to the owner on that thread in arrival order; lines go out by synchronous calls
// from any thread. Construction starts the thread; destruction disconnects and joins it.
class CSkypeDelegate final : public DelegateBus {
public:
    explicit CSkypeDelegate(ISkypeDelegateOwner& owner);
    ~CSkypeDelegate() override;

    // Broadcasts the discover signal; every client answers with an attach message.
    void Connect() override;
    // Hands one line to a client's window and waits for its verdict: true when it handled the line.
    [[nodiscard]] bool SendCommand(const std::string& window, const std::string& text) override;
    // Hands one line to a client's window without waiting, so that the delegate thread may send while
    // other clients' lines keep coming in. The verdict goes to the callback on the delegate thread; a
    // client that gives none within a short time-out has failed. No verdict comes when the loop ends first.
    void PostCommand(const std::string& window, const std::string& text,
                     std::function<void(bool)> verdict) override;

protected:
    void exportTo(sdbus::IObject& object) override;

private:
    void handleAttachCall(sdbus::MethodCall& call);
    void handleCopyDataCall(sdbus::MethodCall& call);
    void handleAttachSignal(sdbus::Message& signal);
    void watchForVanishing(const std::string& window);
    // Forgets a client that left the bus, and its watch; false when it was not attached.
    bool forgetClient(const std::string& window);
    void handleNameOwnerChanged(sdbus::Message& signal);
    [[nodiscard]] bool isOnBus(const std::string& window);
    uint32_t onAttach(const std::string& window, uint32_t value);
    uint32_t onCopyData(const std::string& window, const std::vector<uint8_t>& data);
    [[nodiscard]] bool callFromDelegateThread(sdbus::IProxy& proxy, const std::vector<uint8_t>& data);
    void copyData(sdbus::IProxy& proxy, const std::vector<uint8_t>& data, std::chrono::microseconds timeout,
                  Verdict verdict, Road road);

    ISkypeDelegateOwner& owner_;
    // Clients that reported a successful attach and have not left the bus since (a bus name is never
    // used again); only the delegate thread touches it.
    std::set<std::string> attached_;
};

} // namespace skype
