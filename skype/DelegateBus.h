#pragma once

#include "runtime/thread.h"
#include "skype/ISkypeTransport.h"

#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>

namespace sdbus {
class IConnection;
class IObject;
class IProxy;
class Message;
} // namespace sdbus

namespace skype {

// What both Skype transports share: the program's own session-bus connection with its exported object, the
// event loop on the delegate thread, and the lock that keeps the bus alive for every other thread using it.
// A subclass exports its methods and matches in exportTo and starts the thread in its constructor.
class DelegateBus : public runtime::thread, public ISkypeTransport {
public:
    ~DelegateBus() override;

    // Ends the event loop; afterwards nothing arrives any more and nothing can be sent.
    void Disconnect() override;
    // The own window handle; empty before the connection opened and after the loop ended.
    [[nodiscard]] std::string ownWindow() const override;

protected:
    static constexpr const char* busDaemonName = "org.freedesktop.DBus";

    using Verdict = std::function<void(bool)>;
    // Sends a call on the delegate thread, where the loop itself waits for the answer; returns the verdict.
    using CallHere = std::function<bool(sdbus::IProxy&)>;
    // Sends a call without waiting; the loop hands the verdict over.
    using CallAway = std::function<void(sdbus::IProxy&, Verdict)>;

    // logName prefixes the log lines; ownPath is the exported object, peerPath the object a window exports.
    DelegateBus(const char* logName, const char* ownPath, const char* peerPath);

    // Registers the subclass's methods and matches, on the delegate thread before the loop runs.
    virtual void exportTo(sdbus::IObject& object) = 0;

    bool onInitialize() override;
    void run() override;
    void requestStop() override;

    // Runs use with the bus held open, unless it is closed; a failing bus call is logged for operation.
    void withOpenBus(const char* operation, const std::function<void()>& use);
    // Hands a non-empty line to the window and waits for the verdict; false when it failed or the bus closed.
    [[nodiscard]] bool sendTo(const std::string& window, const std::string& text, const CallHere& callHere,
                              const CallAway& callAway);
    // Hands a non-empty line to the window without waiting; a line that cannot go out gets false at once.
    void postTo(const std::string& window, const std::string& text, const Verdict& verdict,
                const CallAway& callAway);

    // Kept until the bus closes. Delegate thread only.
    void addMatch(const std::string& rule, std::function<void(sdbus::Message&)> handler);
    // Reports every change of the name's owner to the handler until unwatchName. Delegate thread only.
    void watchName(const std::string& name, std::function<void(sdbus::Message&)> handler);
    void unwatchName(const std::string& name);

    // Valid on the delegate thread, and on others within withOpenBus.
    [[nodiscard]] sdbus::IObject& object();
    [[nodiscard]] sdbus::IProxy& busDaemon();
    [[nodiscard]] sdbus::IProxy& proxyFor(const std::string& window);

private:
    struct Bus;

    void openBus();
    void closeBus();
    void leaveLoop();
    [[nodiscard]] bool awaitVerdict(std::shared_lock<std::shared_mutex> lifetime, sdbus::IProxy& proxy,
                                    const CallAway& callAway);

    const char* const logName_;
    const char* const ownPath_;
    const char* const peerPath_;
    std::thread::id delegateThread_;
    // Shared by every use of the bus from any thread, exclusive while the delegate thread closes it.
    mutable std::shared_mutex busLifetime_;
    // Guards the proxy cache inside the bus; never held while calling into the bus.
    std::mutex proxiesLock_;
    std::unique_ptr<Bus> bus_;
};

} // namespace skype
