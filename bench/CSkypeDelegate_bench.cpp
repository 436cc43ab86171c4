#include "bench/BenchReport.h"
#include "bench/QuietLog.h"
#include "sim/SimConnection.h"
#include "skype/CSkypeDelegate.h"

#include "tests/support/DBusSession.h"

#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

// Synchronous round trips of one command line through the delegate, against the plainest synchronous
// sdbus-c++ call of the same method on the same private bus, to show what the delegate's threading costs.
namespace {

constexpr const char* command = "#42 GET CHAT #alice/$bob;0123456789abcdef TOPIC";
constexpr int calls = 10000;
constexpr int rounds = 9;

class HandlingClient : public sim::SimConnection::Listener {
public:
    void onDiscover(const std::string&) override {}
    uint32_t onText(const std::string&, const std::string&) override { return 1; }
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
};

// Calls per second of `calls` round trips of the call given.
template <class Call> double rate(Call call) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        if (!call())
            throw std::runtime_error("a call failed");
    return calls / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main() {
    try {
        bench::quietLog();
        Peers peers;
        const std::string window = peers.client.windowHandle();
        // No event loop on this connection: the call waits for its reply on the calling thread itself.
        const auto connection = sdbus::createSessionBusConnection();
        const auto proxy = sdbus::createProxy(*connection, window, "/com/skype/ControlAPI");
        const std::string text = command;
        std::vector<uint8_t> data(text.begin(), text.end());
        data.push_back(0);

        bench::Measure roundTrips("Skype request round trips (CSkypeDelegate::SendCommand)", "raw sdbus-c++",
                                  "calls/s", {bench::Better::Higher, 0.8});
        roundTrips.alternate(
            rounds, [&] { return rate([&] { return peers.delegate.SendCommand(window, command); }); },
            [&] {
                return rate([&] {
                    uint32_t result = 0;
                    proxy->callMethod("CopyData")
                        .onInterface("com.skype.ControlAPI")
                        .withArguments(data)
                        .storeResultsTo(result);
                    return result == 1;
                });
            });
        roundTrips.report();
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "CSkypeDelegate_bench: %s\n", error.what());
        return 2;
    }
}
