#pragma once

#include <sdbus-c++/TypeTraits.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace sdbus {
class IConnection;
class IObject;
class IProxy;
class MethodCall;
} // namespace sdbus

namespace sim {

// The bus end of a simulated Skype that speaks Skype's own Linux transport: its own session-bus connection
// that owns com.Skype.API and exports /com/Skype Invoke(s) -> s, with an event loop on its own thread,
// started at once. Programs call Invoke; it reaches them by calling Notify on their /com/Skype/Client.
class SkypeApiConnection {
public:
    struct Answer {
        std::string reply;               // Invoke's return value
        std::function<void()> afterward; // runs once the reply left, on the connection's thread
        bool silent = false;             // no reply at all: a hung Skype; the caller runs into its time-out
    };
    // Called on the connection's thread, one at a time in arrival order.
    struct Listener {
        virtual ~Listener() = default;
        virtual Answer onInvoke(const std::string& program, const std::string& line) = 0;
    };

    // Throws pruntime_error when the name is owned already: one Skype per bus.
    explicit SkypeApiConnection(Listener& listener);
    // Leaves the loop, joins it and closes the connection, which gives the name up.
    ~SkypeApiConnection();
    SkypeApiConnection(const SkypeApiConnection&) = delete;
    SkypeApiConnection& operator=(const SkypeApiConnection&) = delete;

    // Our unique bus name: the window programs see.
    [[nodiscard]] std::string windowHandle() const;
    // Calls the program's Notify and waits, at most a few seconds, for its answer: 1 delivered, 0 failed.
    // Any thread.
    uint32_t notify(const std::string& program, const std::string& line);

private:
    [[nodiscard]] sdbus::IProxy& proxyFor(const std::string& program);
    void handleInvoke(sdbus::MethodCall call);
    void runLoop();

    Listener& listener_;
    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<sdbus::IObject> object_;
    std::mutex proxiesLock_;
    // One per program; an outgoing call lives in its proxy until answered, so they stay while we live.
    std::map<std::string, std::unique_ptr<sdbus::IProxy>> proxies_;
    std::string windowHandle_;
    std::thread loop_;
};

} // namespace sim
