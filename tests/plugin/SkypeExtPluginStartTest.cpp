#include "plugin/SkypeExtPlugin.h"

#include "plugin/SkypeExtGui.h"

#include "tests/plugin/SkypeExtPluginRig.h"

#include <gtest/gtest.h>

#include <atomic>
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

} // namespace
