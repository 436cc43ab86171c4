// skypesim: a simulated Skype client on the session bus, driven by a scenario file (see sim/README.md).

#include "runtime/log.h"
#include "sim/ScenarioParser.h"
#include "sim/ScenarioRunner.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr const char* usage = "usage: skypesim [--trace] [--check] [--skype-api] SCENARIO\n"
                              "  --trace      log every line the clients receive and send\n"
                              "  --skype-api  speak Skype's own Linux transport (com.Skype.API)\n"
                              "  --check      only read the scenario and report what is wrong with it\n";

struct Arguments {
    bool trace = false;
    bool check = false;
    sim::Transport transport = sim::Transport::DiscoverMapping;
    std::string scenario;
};

bool readArguments(int argc, char** argv, Arguments& arguments) {
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument == "--trace")
            arguments.trace = true;
        else if (argument == "--check")
            arguments.check = true;
        else if (argument == "--skype-api")
            arguments.transport = sim::Transport::SkypeApi;
        else if (!argument.starts_with("--") && arguments.scenario.empty())
            arguments.scenario = argument;
        else
            return false;
    }
    return !arguments.scenario.empty();
}

// Ends the process at once, without closing anything first: to programs on the bus the client simply
// disappears, as a crashed Skype does. Only what was printed is flushed.
[[noreturn]] void quit(int code) {
    std::fflush(nullptr);
    std::_Exit(code);
}

void runScenario(const sim::scenario::Scenario& scenario, const Arguments& arguments) {
    // Lives until the process ends, so the clients stay on the bus after the last step.
    static sim::ScenarioRunner runner(
        sim::SimulatorOptions{"skype", arguments.trace, {}, arguments.transport});
    try {
        if (const auto code = runner.run(scenario))
            quit(*code);
        runtime::logInfo("skypesim: scenario done; stop with Ctrl-C or SIGTERM");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "skypesim: %s\n", error.what());
        quit(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    Arguments arguments;
    if (!readArguments(argc, argv, arguments)) {
        std::fputs(usage, stderr);
        return 2;
    }
    sim::scenario::Scenario scenario;
    try {
        scenario = sim::ScenarioParser::parseFile(arguments.scenario);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "skypesim: %s\n", error.what());
        return 2;
    }
    if (arguments.check) {
        std::printf("skypesim: %s: %zu steps\n", arguments.scenario.c_str(), scenario.steps.size());
        return 0;
    }
    // Every thread inherits the blocked set, so only sigwait below sees these signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&stopSignals, signal);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::thread(runScenario, std::cref(scenario), std::cref(arguments)).detach();
    int received = 0;
    sigwait(&stopSignals, &received);
    runtime::logInfo("skypesim: stopped by signal %d", received);
    quit(0);
}
