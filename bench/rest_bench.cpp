// The real varnolt at rest: configured, under a display with a tray host, attached to the simulated Skype
// client and logged in to Dovecot, with nothing happening. After it settled, it is watched for a while
// (VARNOLT_REST_SECONDS, default 60): how often its threads wake, the share of a core it uses and its
// resident memory, all read from /proc.
#include "bench/BenchReport.h"

#include "tests/support/wait_for.h"
#include "tests/system/DemoSystem.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

constexpr auto settleTime = std::chrono::seconds(10);

struct usage {
    std::map<std::string, long> wakeUps; // voluntary context switches, by thread
    double cpuSeconds = 0;               // user and system time
    double residentMb = 0;
};

long statusField(const std::filesystem::path& status, const std::string& field) {
    std::ifstream input(status);
    for (std::string line; std::getline(input, line);)
        if (line.starts_with(field + ":"))
            return std::stol(line.substr(field.size() + 1));
    return 0;
}

usage usageOf(pid_t pid) {
    const std::filesystem::path process = "/proc/" + std::to_string(pid);
    usage now;
    for (const auto& task : std::filesystem::directory_iterator(process / "task"))
        now.wakeUps[task.path().filename().string()] =
            statusField(task.path() / "status", "voluntary_ctxt_switches");
    std::ifstream stat(process / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int index = 3; fields >> field && index <= 15; ++index)
        if (index >= 14)
            ticks += std::stol(field); // utime, stime
    now.cpuSeconds = static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    now.residentMb = static_cast<double>(statusField(process / "status", "VmRSS")) / 1024.0;
    return now;
}

// The wake-ups between the two readings of every thread that ran then; a thread that ended meanwhile took
// its count along, one that started counts from nought.
long wakeUpsBetween(const usage& before, const usage& after) {
    long woken = 0;
    for (const auto& [thread, count] : after.wakeUps) {
        const auto earlier = before.wakeUps.find(thread);
        woken += count - (earlier == before.wakeUps.end() ? 0 : earlier->second);
    }
    return woken;
}

} // namespace

int main() {
    try {
        const char* seconds = std::getenv("VARNOLT_REST_SECONDS");
        const auto watched = std::chrono::seconds(seconds ? std::atoi(seconds) : 60);
        // A desktop session names no CA bundle; this machine's environment does, which makes the program
        // parse the whole bundle for its connection instead of looking each CA up when a chain needs it.
        for (const char* variable : {"SSL_CERT_FILE", "SSL_CERT_DIR"})
            ::unsetenv(variable);
        demo::demo_options options;
        options.varnolt = VARNOLT_PATH;
        options.skypesim = SKYPESIM_PATH;
        options.scenario = std::filesystem::path(VARNOLT_SOURCE_DIR) / "tests/system/rest.scenario";
        options.privateDisplay = true;
        options.chatActiveSeconds = 0; // the default period, so that no short flush timer runs
        demo::DemoSystem system(options);
        system.startSkype();
        system.startVarnolt();
        const auto settled = [&] {
            std::ifstream log(system.logFile());
            const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
            return text.find("Skype API connected") != std::string::npos &&
                   text.find("waiting for new chats/calls") != std::string::npos;
        };
        if (!testing_support::waitFor(settled, std::chrono::seconds(60)))
            throw std::runtime_error("varnolt did not attach and log in; see " + system.logFile().string());
        std::this_thread::sleep_for(settleTime);

        const pid_t pid = system.varnoltPid();
        const usage before = usageOf(pid);
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(watched);
        const usage after = usageOf(pid);
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        bench::Measure wakeUps("varnolt at rest, wake-ups of all threads", "a second", "wake-ups/s",
                               {bench::Better::Lower, 2.0});
        wakeUps.add(static_cast<double>(wakeUpsBetween(before, after)) / elapsed, 1.0);
        bench::Measure cpu("varnolt at rest, CPU", "one core", "%", {bench::Better::Lower, 0.05});
        cpu.add(100.0 * (after.cpuSeconds - before.cpuSeconds) / elapsed, 1.0);
        bench::Measure memory("varnolt at rest, resident memory", "a megabyte", "MB",
                              {bench::Better::Lower, 45.0});
        memory.add(after.residentMb, 1.0);
        std::printf("  (run without SSL_CERT_FILE and SSL_CERT_DIR, as in a desktop session)\n");
        wakeUps.report();
        cpu.report();
        memory.report();
        (void)system.exitVarnolt();
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "rest_bench: %s\n", error.what());
        return 2;
    }
}
