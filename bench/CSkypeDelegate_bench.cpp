#include "sim/SimConnection.h"
#include "skype/CSkypeDelegate.h"

#include "tests/support/DBusSession.h"

#include <benchmark/benchmark.h>
#include <sdbus-c++/sdbus-c++.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Synchronous round trips of one command line through the delegate, against the plainest synchronous
// sdbus-c++ call of the same method on the same private bus, to show what the delegate's threading costs.
namespace {

constexpr const char* command = "#42 GET CHAT #alice/$bob;0123456789abcdef TOPIC";
constexpr double goal = 0.7;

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

void sendCommand(benchmark::State& state, Peers& peers) {
    const std::string window = peers.client.windowHandle();
    for (auto _ : state) {
        if (!peers.delegate.SendCommand(window, command)) {
            state.SkipWithError("SendCommand failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void rawCall(benchmark::State& state, Peers& peers) {
    // No event loop on this connection: the call waits for its reply on the calling thread itself.
    const auto connection = sdbus::createSessionBusConnection();
    const auto proxy = sdbus::createProxy(*connection, peers.client.windowHandle(), "/com/skype/ControlAPI");
    const std::string text = command;
    std::vector<uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    for (auto _ : state) {
        uint32_t result = 0;
        proxy->callMethod("CopyData")
            .onInterface("com.skype.ControlAPI")
            .withArguments(data)
            .storeResultsTo(result);
        if (result != 1) {
            state.SkipWithError("CopyData failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// Reports as usual and keeps each benchmark's median rate for the comparison.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                rates_[run.run_name.function_name] = run.counters.at("items_per_second").value;
    }

    void printComparison() const {
        const auto delegate = rates_.find("SendCommand");
        const auto raw = rates_.find("RawCopyData");
        if (delegate == rates_.end() || raw == rates_.end())
            return;
        const double ratio = delegate->second / raw->second;
        std::printf("SendCommand %.0f calls/s, raw sdbus-c++ %.0f calls/s, ratio %.2f (goal >= %.2f): %s\n",
                    delegate->second, raw->second, ratio, goal, ratio >= goal ? "met" : "MISSED");
    }

private:
    std::map<std::string, double> rates_;
};

} // namespace

void registerBenchmark(const char* name, void (*body)(benchmark::State&, Peers&), Peers& peers) {
    // The calls wait on other threads and processes, so only the wall clock tells their rate.
    benchmark::RegisterBenchmark(name, [body, &peers](benchmark::State& state) { body(state, peers); })
        ->UseRealTime()
        ->MinTime(1)
        ->Repetitions(7)
        ->DisplayAggregatesOnly(true);
}

int main(int argc, char** argv) {
    // Repetitions run in random order, so that the load of a shared machine falls on both alike; a later
    // argument can still switch it off.
    std::string interleaved = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> arguments(argv, argv + argc);
    arguments.insert(arguments.begin() + 1, interleaved.data());
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    Peers peers;
    registerBenchmark("SendCommand", sendCommand, peers);
    registerBenchmark("RawCopyData", rawCall, peers);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printComparison();
    benchmark::Shutdown();
    return 0;
}
