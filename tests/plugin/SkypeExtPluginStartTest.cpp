#include "plugin/SkypeExtPlugin.h"

#include "plugin/SkypeExtGui.h"

#include "tests/plugin/SkypeExtPluginRig.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

using testing_support::waitFor;

namespace {

void users(sim::SkypeState& state) {
    state.addUser({"me", "Me Myself"});
    state.setCurrentUser("me");
}

// Two busy threads, so that the plugin's start-up is preempted at random points: as many as the cores this
// machine's quota gives, whatever number of processors it reports.
class CpuLoad {
public:
    CpuLoad() {
        for (int i = 0; i < 2; ++i)
            threads_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed))
                    spin_.fetch_add(1, std::memory_order_relaxed);
            });
    }
    ~CpuLoad() {
        stop_ = true;
        for (auto& thread : threads_)
            thread.join();
    }

private:
    std::atomic<bool> stop_ = false;
    std::atomic<unsigned long> spin_ = 0;
    std::vector<std::thread> threads_;
};

class SkypeExtPluginStartTest : public skype_testing::SkypeExtPluginRig {};

// The tray window reads the settings (which creates the components and the Skype worker) before it
// registers and starts the plugin; a Skype client already running attaches at once, and its first
// callbacks must find every component in place.
TEST_F(SkypeExtPluginStartTest, EachStartWithSkypeRunningAttachesAndStopsCleanly) {
    useFileServer();
    auto& client = *clients.emplace_back(std::make_unique<sim::SkypeSimulator>());
    client.updateState(users);
    CpuLoad load;
    for (long round = 1; round <= 30; ++round) {
        plugin = std::make_unique<skype::SkypeExtPlugin>(settingsPath.string(), timings);
        (void)plugin->properties();
        plugin->skypeGui().setObserver(&tray);
        ASSERT_TRUE(plugin->start()) << "round " << round;
        ASSERT_TRUE(waitFor([&] { return plugin->status().code == core::StatusCode::LoggedIn; }))
            << "round " << round;
        plugin.reset();
    }
}

// The file server's output is a pipe here, so that making the components waits until the test reads it:
// a Skype client already running must hear nothing from the program until every component exists.
TEST_F(SkypeExtPluginStartTest, SkypeHearsNothingWhileTheComponentsAreStillBeingMade) {
    const auto pipe = folder / "chats.pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    useSettings("[DEBUG]\noutfile=" + pipe.string() + "\n");
    auto& client = *clients.emplace_back(std::make_unique<sim::SkypeSimulator>());
    client.updateState(users);
    plugin = std::make_unique<skype::SkypeExtPlugin>(settingsPath.string(), timings);

    std::thread making([&] { (void)plugin->properties(); });
    // A worker started too early has attached and spoken long before this.
    const bool heardEarly = waitFor([&] { return !client.received().empty(); }, std::chrono::seconds(1));
    const auto madeFrom = std::chrono::steady_clock::now();
    std::ifstream reader(pipe); // lets the file server open its output
    making.join();
    EXPECT_FALSE(heardEarly);
    ASSERT_TRUE(plugin->start());
    ASSERT_TRUE(waitFor([&] { return plugin->status().code == core::StatusCode::LoggedIn; }));
    for (const auto& command : client.received())
        EXPECT_GE(command.time, madeFrom) << command.text;
    plugin.reset(); // while the pipe still has its reader
}

} // namespace
