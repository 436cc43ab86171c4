#pragma once

#include "runtime/thread.h"
#include "skype/ISkypeTransport.h"

#include <condition_variable>
#include <deque>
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
class MethodCall;
} // namespace sdbus

namespace skype {

// What both Skype transports share: the program's own session-bus connection with its exported object, the
// event loop on the delegate thread, and the lock that keeps the bus alive for every other thread using it.
// A subclass exports its methods and matches in exportTo and starts the thread in its constructor.
//
// One thread at a time reads the bus. A thread waiting for the answer to its own call reads it itself, so
// the answer needs no hand-over between threads; meanwhile whatever else arrives waits its turn for the
// delegate thread. Everything reaches its handler in arrival order, one at a time.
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
    // Where the handling of an answer to one of our calls runs. Straight: on the thread that read it, which
    // is the caller waiting for it, unless earlier arrivals still wait for the delegate thread; InTurn: on
    // the delegate thread like everything that arrives.
    enum class Road { Straight, InTurn };
    // Sends a call on the delegate thread, where the loop itself waits for the answer; returns the verdict.
    using CallHere = std::function<bool(sdbus::IProxy&)>;
    // Sends a call without waiting; its answer's handling goes to handle() with the road given.
    using CallAway = std::function<void(sdbus::IProxy&, Verdict, Road)>;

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

    // Runs the handling of an answer to one of our calls by its road, in arrival order.
    void handle(Road road, std::function<void()> handling);
    // An exported method's handler that runs on the delegate thread in arrival order; an sdbus::Error it
    // throws becomes the error reply.
    [[nodiscard]] std::function<void(sdbus::MethodCall)>
    inTurn(std::function<void(sdbus::MethodCall&)> handler);

    // Kept until the bus closes; the handler runs on the delegate thread. Delegate thread only.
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
    struct Answer;
    enum class Reader { None, Delegate, Caller };
    // Shared, so that the queue's lock never copies or destroys a message: that takes the bus's own lock.
    using Arrival = std::shared_ptr<const std::function<void()>>;

    void openBus();
    void closeBus();
    void leaveLoop();
    [[nodiscard]] bool awaitVerdict(sdbus::IProxy& proxy, const CallAway& callAway);
    // The delegate thread's loop: hands over what waits its turn and reads the bus while no caller does.
    void serve();
    void readTurn();
    [[nodiscard]] bool takeTurn(Arrival& arrival);
    void deliver(Arrival arrival);
    // Reads and dispatches until done() holds; the bus breaking ends every wait.
    void read(const std::function<bool()>& done);
    void readUntil(const std::function<bool()>& done);
    void arrive(std::function<void()> handling);
    [[nodiscard]] std::function<void(sdbus::Message&)>
    inTurnSignal(std::function<void(sdbus::Message&)> handler);
    // Makes the reading thread look again at its time-out and at whether it should stop reading.
    void wake();

    const char* const logName_;
    const char* const ownPath_;
    const char* const peerPath_;
    std::thread::id delegateThread_;
    // Shared by every use of the bus from any thread, exclusive while the delegate thread closes it.
    mutable std::shared_mutex busLifetime_;
    // Guards the proxy cache inside the bus; never held while calling into the bus.
    std::mutex proxiesLock_;
    std::unique_ptr<Bus> bus_;

    // Who reads the bus, who waits to read it for an answer, and what waits for the delegate thread, oldest
    // first (an arrival leaves the queue once it has been handled); never held while calling into the bus.
    std::mutex turnLock_;
    std::condition_variable turnChanged_;
    Reader reader_ = Reader::None;
    int callersWaiting_ = 0;
    bool closing_ = false;
    std::deque<Arrival> arrivals_;
};

} // namespace skype
