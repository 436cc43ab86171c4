// The history export of 1 000 messages in 50 chats through the Skype worker, from the simulated client
// on a private bus. The worker pauses 10 ms after each chat it indexes and each message it exports, so
// that the client keeps answering its user; the measure is the wall time beyond those pauses, as a share
// of them. The pauses are counted where they happen: this program's nanosleep sees each one. Since that
// share depends on how fast the machine's bus is, the same time is also set against the requests made,
// each at the price of a raw sdbus-c++ round trip to the same client measured in the same round.
#include "bench/BenchReport.h"
#include "bench/QuietLog.h"
#include "plugin/SkypeApi.h"
#include "plugin/SkypeHistory.h"
#include "sim/SkypeSimulator.h"
#include "skype/SkypeProperties.h"

#include "tests/skype/RecordingEvents.h"
#include "tests/support/DBusSession.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

#include <sdbus-c++/sdbus-c++.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <string>

namespace {

constexpr int chats = 50;
constexpr int messagesPerChat = 20;
constexpr int64_t firstSecond = 1700000000;
constexpr int rounds = 5;
constexpr long pauseNanoseconds = 10'000'000;
constexpr int rawCalls = 2000;

std::atomic<long> pauses = 0;
std::atomic<long> oversleptNanoseconds = 0;

void populate(sim::SkypeState& state) {
    state.addUser({"me", "Me Myself"});
    state.addUser({"bob", "Bob Builder"});
    state.setCurrentUser("me");
    int32_t id = 1000;
    for (int chat = 0; chat < chats; ++chat) {
        const std::string name = "#me/$bob;" + std::to_string(chat);
        const int64_t created = firstSecond + chat * 3600;
        state.addChat({name, created, "Chat " + std::to_string(chat), false, {"me", "bob"}, {"bob"}, {}});
        for (int message = 0; message < messagesPerChat; ++message)
            state.addMessage({id++, name, "bob", "Bob Builder", "A line of the history that is exported",
                              created + message * 30, sim::MessageStatus::Read, sim::MessageType::Said});
    }
}

// Seconds per plainest synchronous CopyData call to the client. The client ignores the line, as it does
// any from a program that is not attached, so the call is the bus's round trip and the client's dispatch.
double rawRoundTrip(sdbus::IProxy& client) {
    const std::string text = "GET CHAT #me/$bob;0 TOPIC";
    const std::vector<uint8_t> data(text.c_str(), text.c_str() + text.size() + 1);
    const auto start = std::chrono::steady_clock::now();
    for (int call = 0; call < rawCalls; ++call) {
        uint32_t result = 0;
        client.callMethod("CopyData")
            .onInterface("com.skype.ControlAPI")
            .withArguments(data)
            .storeResultsTo(result);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rawCalls;
}

} // namespace

// Counts the worker's pauses, and the time they took beyond their length: std::this_thread::sleep_for ends
// here, and only the pacing sleeps 10 ms.
extern "C" int nanosleep(const struct timespec* duration, struct timespec* remaining) {
    const bool pause = duration->tv_sec == 0 && duration->tv_nsec == pauseNanoseconds;
    const auto start = std::chrono::steady_clock::now();
    const int result = ::clock_nanosleep(CLOCK_REALTIME, 0, duration, remaining);
    if (pause) {
        ++pauses;
        const auto slept =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
        oversleptNanoseconds += slept.count() - pauseNanoseconds;
    }
    if (result == 0)
        return 0;
    errno = result;
    return -1;
}

int main() {
    try {
        bench::quietLog();
        testing_support::temp_dir folder;
        skype::SkypeProperties settings((folder / "varnolt.ini").string());
        settings.setCallFolder(folder / "calls");
        testing_support::DBusSession bus;
        sim::SkypeSimulator client;
        client.updateState(populate);
        skype::SkypeApi worker(settings);
        skype_testing::RecordingEvents listener;
        worker.addListener(listener);
        if (!worker.start() || !testing_support::waitFor([&] { return worker.isConnected(); }))
            throw std::runtime_error("the worker did not attach to the simulated client");
        skype::SkypeHistory history(worker, true);
        // No event loop on this connection: each call waits for its reply on this thread.
        const auto connection = sdbus::createSessionBusConnection();
        const auto rawClient =
            sdbus::createProxy(*connection, client.windowHandle(), "/com/skype/ControlAPI");

        bench::Measure exportTime("history export of 1000 messages in 50 chats, time beyond the pauses",
                                  "pauses", "s", {bench::Better::Lower, 0.10});
        // Counted by the client: a machine with a faster bus needs no fewer of them.
        bench::Measure requests("Skype requests per exported message", "messages", "requests",
                                {bench::Better::Lower, 6.5});
        bench::Measure requestTime(
            "history export, time beyond the pauses against its requests at raw round trips",
            "requests x raw sdbus-c++", "s", {bench::Better::Lower, 1.3});
        double overslept = 0;
        for (int round = 0; round < rounds; ++round) {
            history.reset();
            const double rawBefore = round % 2 == 0 ? rawRoundTrip(*rawClient) : 0;
            const size_t requestsBefore = client.received().size();
            const long pausesBefore = pauses;
            const long oversleptBefore = oversleptNanoseconds;
            const auto start = std::chrono::steady_clock::now();
            const core::ChatList exported = history.getChats(runtime::time(0, 0), chats * 2);
            const double wall =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            size_t messages = 0;
            for (const auto& chat : exported)
                messages += chat->copyMessages().size();
            if (exported.size() != chats || messages != chats * messagesPerChat)
                throw std::runtime_error(
                    "the export missed chats or messages: " + std::to_string(exported.size()) + " chats, " +
                    std::to_string(messages) + " messages");
            if (pauses == pausesBefore)
                throw std::runtime_error("no pause was seen: the worker no longer sleeps through nanosleep");
            const double paused = static_cast<double>(pauses - pausesBefore) * pauseNanoseconds / 1e9;
            exportTime.add(wall - paused, paused);
            const auto made = static_cast<double>(client.received().size() - requestsBefore);
            requests.add(made, static_cast<double>(messages));
            // Before the export in even rounds, after it in odd ones, so neither side always runs first.
            const double raw = round % 2 == 0 ? rawBefore : rawRoundTrip(*rawClient);
            requestTime.add(wall - paused, made * raw);
            overslept += static_cast<double>(oversleptNanoseconds - oversleptBefore) / 1e9 / rounds;
        }
        exportTime.report();
        requests.report();
        requestTime.report();
        std::printf("  of the time beyond the pauses, the pauses oversleeping their 10 ms: %.2f s a round\n",
                    overslept);
        worker.stop();
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "history_export_bench: %s\n", error.what());
        return 2;
    }
}
