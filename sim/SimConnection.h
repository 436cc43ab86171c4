#pragma once

#include <sdbus-c++/TypeTraits.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace sdbus {
class IConnection;
class IObject;
class IProxy;
class Message;
class MethodCall;
} // namespace sdbus

namespace sim {

// The bus end of one simulated Skype client: its own session-bus connection (so its own window handle)
// with an event loop on its own thread, started at once. Programs reach it with CopyData calls and the
// discover broadcast; it reaches them with attach messages and lines of text.
class SimConnection {
public:
    // Called on the connection's thread, one at a time in arrival order.
    struct Listener {
        virtual ~Listener() = default;
        // A program emitted SkypeControlAPIDiscover.
        virtual void onDiscover(const std::string& program) = 0;
        // A program called our CopyData; the result goes back to it: 1 handled, 0 ignored.
        virtual uint32_t onText(const std::string& program, const std::string& text) = 0;
    };

    explicit SimConnection(Listener& listener);
    // Leaves the loop, joins it and closes the connection: the client disappears from the bus. No call of
    // ours may still run on another thread, and a listener callback must not destroy its own connection.
    ~SimConnection();
    SimConnection(const SimConnection&) = delete;
    SimConnection& operator=(const SimConnection&) = delete;

    // Our unique bus name.
    [[nodiscard]] std::string windowHandle() const;

    // Waits, at most for the limit, until the bus no longer knows the name: a closed connection leaves
    // the bus a moment later, and calls to its name may still reach it meanwhile. True once it is gone.
    static bool waitUntilOffTheBus(const std::string& windowHandle, std::chrono::milliseconds limit);

    // The calls below wait for the program's answer and may run on any thread; 0 when the call failed.
    // Calls the program's SkypeControlAPIAttach(status).
    uint32_t attach(const std::string& program, uint32_t status);
    // Emits the signal SkypeControlAPIAttach(status), e.g. 0x8001 "API available", to every program.
    void broadcastAttach(uint32_t status);
    // Calls the program's CopyData with the text's bytes and a terminating zero.
    uint32_t sendText(const std::string& program, const std::string& text);

private:
    template <class... Arguments>
    uint32_t call(const std::string& program, const char* method, const Arguments&... arguments);
    [[nodiscard]] sdbus::IProxy& proxyFor(const std::string& program);
    void handleCopyData(sdbus::MethodCall call);
    void handleDiscover(sdbus::Message& signal);
    void runLoop();

    Listener& listener_;
    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<sdbus::IObject> object_;
    sdbus::Slot discoverSignals_;
    std::mutex proxiesLock_;
    // One per program; an outgoing call lives in its proxy until answered, so they stay while we live.
    std::map<std::string, std::unique_ptr<sdbus::IProxy>> proxies_;
    std::string windowHandle_;
    std::thread loop_;
};

} // namespace sim
