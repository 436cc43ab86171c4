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

// Busy threads on every core, so that the plugin's start-up is preempted at random points.
class CpuLoad {
public:
    CpuLoad() {
        for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i)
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
// registers and starts the plugin; a Skype client already running attaches at once.
TEST_F(SkypeExtPluginStartTest, EachStartWithSkypeRunningReachesTheTrayWindowAndStopsCleanly) {
    useFileServer();
    auto& client = *clients.emplace_back(std::make_unique<sim::SkypeSimulator>());
    client.updateState(users);
    CpuLoad load;
    for (long round = 1; round <= 30; ++round) {
        plugin = std::make_unique<skype::SkypeExtPlugin>(settingsPath.string(), timings);
        (void)plugin->properties();
        plugin->skypeGui().setObserver(&tray);
        ASSERT_TRUE(plugin->start()) << "round " << round;
        ASSERT_TRUE(waitFor([&] { return tray.count("connect dialog closed") == round; }))
            << "round " << round;
        EXPECT_EQ(plugin->status().code, core::StatusCode::LoggedIn) << "round " << round;
        plugin.reset();
    }
}

} // namespace
