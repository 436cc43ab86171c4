#include "bench/BenchReport.h"
#include "bench/QuietLog.h"
#include "sim/SimConnection.h"
#include "sim/SkypeApiConnection.h"
#include "skype/CSkypeApiDelegate.h"
#include "skype/CSkypeDelegate.h"

#include "tests/support/DBusSession.h"

#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// Synchronous round trips of one command line through each transport's delegate, against the plainest
// synchronous sdbus-c++ call of the same method on the same private bus, to show what the delegate's
// threading costs: CopyData on the discover mapping, Invoke on Skype's own transport.
namespace {

constexpr const char* command = "GET CHAT #alice/$bob;0123456789abcdef TOPIC";
constexpr const char* reply = "CHAT #alice/$bob;0123456789abcdef TOPIC Plans";
constexpr int calls = 10000;
constexpr int rounds = 9;

// Each call its own request id, as the engine numbers them, so that every reply is taken.
class RequestIds {
public:
    [[nodiscard]] std::string next(const char* text) { return "#" + std::to_string(++counter_) + " " + text; }

private:
    long counter_ = 0;
};

class HandlingClient : public sim::SimConnection::Listener {
public:
    void onDiscover(const std::string&) override {}
    uint32_t onText(const std::string&, const std::string&) override { return 1; }
};

// Skype on its own transport: every command's reply is Invoke's return value.
class ReturningSkype : public sim::SkypeApiConnection::Listener {
public:
    sim::SkypeApiConnection::Answer onInvoke(const std::string&, const std::string& line) override {
        return {line.substr(0, line.find(' ') + 1) + reply, {}};
    }
};

class IgnoringOwner : public skype::ISkypeDelegateOwner {
public:
    void OnAttachmentStatus(const std::string&, skype::AttachStatus) override {}
    void OnSkypeMessage(const std::string&, const std::string&) override {}
};

struct Peers {
    testing_support::DBusSession bus;
    HandlingClient listener;
    sim::SimConnection client{listener};
    IgnoringOwner owner;
    skype::CSkypeDelegate delegate{owner};
    ReturningSkype apiListener;
    sim::SkypeApiConnection apiSkype{apiListener};
    skype::CSkypeApiDelegate apiDelegate{owner};
};

// Calls per second of `calls` round trips of the call given.
double rate(const std::function<bool()>& call) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        if (!call())
            throw std::runtime_error("a call failed");
    return calls / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Our round trips against the raw ones, in alternating rounds, reported under the transport's name.
void measure(const char* transport, const std::function<bool()>& ours, const std::function<bool()>& raw) {
    bench::Measure roundTrips(std::string("Skype request round trips (") + transport + "::SendCommand)",
                              "raw sdbus-c++", "calls/s", {bench::Better::Higher, 0.95});
    roundTrips.alternate(
        rounds, [&] { return rate(ours); }, [&] { return rate(raw); });
    roundTrips.report();
}

void measureDiscoverMapping(Peers& peers, sdbus::IConnection& connection, RequestIds& ids) {
    const std::string window = peers.client.windowHandle();
    const auto proxy = sdbus::createProxy(connection, window, "/com/skype/ControlAPI");
    measure(
        "CSkypeDelegate", [&] { return peers.delegate.SendCommand(window, ids.next(command)); },
        [&] {
            const std::string text = ids.next(command);
            std::vector<uint8_t> data(text.begin(), text.end());
            data.push_back(0);
            uint32_t result = 0;
            proxy->callMethod("CopyData")
                .onInterface("com.skype.ControlAPI")
                .withArguments(data)
                .storeResultsTo(result);
            return result == 1;
        });
}

void measureSkypesOwnTransport(Peers& peers, sdbus::IConnection& connection, RequestIds& ids) {
    const std::string window = peers.apiSkype.windowHandle();
    const auto proxy = sdbus::createProxy(connection, window, "/com/Skype");
    measure(
        "CSkypeApiDelegate", [&] { return peers.apiDelegate.SendCommand(window, ids.next(command)); },
        [&] {
            std::string returned;
            proxy->callMethod("Invoke")
                .onInterface("com.Skype.API")
                .withArguments(ids.next(command))
                .storeResultsTo(returned);
            return !returned.empty();
        });
}

} // namespace

int main() {
    try {
        bench::quietLog();
        Peers peers;
        // No event loop on this connection: the call waits for its reply on the calling thread itself.
        const auto connection = sdbus::createSessionBusConnection();
        RequestIds ids;
        measureDiscoverMapping(peers, *connection, ids);
        measureSkypesOwnTransport(peers, *connection, ids);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "CSkypeDelegate_bench: %s\n", error.what());
        return 2;
    }
}
