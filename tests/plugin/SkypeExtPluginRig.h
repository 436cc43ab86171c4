#pragma once

#include "plugin/IGuiEventObserver.h"
#include "plugin/SkypeExtGui.h"
#include "plugin/SkypeExtPlugin.h"
#include "sim/SkypeSimulator.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/DBusSession.h"
#include "tests/support/ini_value_on_disk.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace skype_testing {

using testing_support::CapturedLog;

// The tray window as the tests play it: notes what it is told, and writes the decision it was given into
// each finished recording it is asked about.
class TrayStandIn : public skype::IGuiEventObserver {
public:
    void onLoginFailed(const std::string& error) override { note("login failed: " + error); }
    void onLoginSucceeded() override { note("login succeeded"); }
    void closeConnectDialog() override { note("connect dialog closed"); }
    void onSkypeDisconnected() override { note("skype disconnected"); }
    void onMenuItemClicked(const std::string& menuItemId, const std::string& userHandle,
                           const core::ChatPtr& chat) override {
        std::lock_guard lock(lock_);
        notes_.push_back("menu " + menuItemId + " by " + userHandle);
        menuChats_.push_back(chat);
    }
    void onCallRecorded(const core::CallRecordPtr& call) override {
        {
            std::lock_guard lock(lock_);
            call->notes = notes;
        }
        call->recordingDecision = decision.load();
        std::lock_guard lock(lock_);
        notes_.push_back("call recorded");
        calls_.push_back(call);
    }
    void showSkypeAuthorization() override { note("skype authorization"); }
    void onForwarded() override { note("forwarded"); }
    void onForwardFailed(const std::string& error) override { note("forward failed: " + error); }

    [[nodiscard]] long count(const std::string& text) const {
        std::lock_guard lock(lock_);
        return std::count(notes_.begin(), notes_.end(), text);
    }
    [[nodiscard]] std::vector<core::CallRecordPtr> calls() const {
        std::lock_guard lock(lock_);
        return calls_;
    }
    // The chat each menu click came with.
    [[nodiscard]] std::vector<core::ChatPtr> menuChats() const {
        std::lock_guard lock(lock_);
        return menuChats_;
    }

    std::atomic<core::RecordingDecision> decision = core::RecordingDecision::Store;
    std::wstring notes; // the user's call notes; set before the call ends

private:
    void note(std::string text) {
        std::lock_guard lock(lock_);
        notes_.push_back(std::move(text));
    }

    mutable std::mutex lock_;
    std::vector<std::string> notes_;
    std::vector<core::CallRecordPtr> calls_;
    std::vector<core::ChatPtr> menuChats_;
};

// The whole Skype plugin in this process: real worker, engine, sinks, recorder, core and settings file, the
// tray window played by TrayStandIn, and simulated Skype clients on a private bus that join once the core's
// first (Skype-less) synchronisation is over. The plugin stops before the clients and the bus go.
class SkypeExtPluginRig : public testing::Test {
protected:
    void TearDown() override { plugin.reset(); }

    // Settings that store through the debugging file, plus the given lines.
    void useFileServer(const std::string& more = {}) {
        writeSettings("[DEBUG]\noutfile=" + outFile.string() + "\n" + more);
    }
    void useOfflineMode() { writeSettings("[CONNECTION]\nmail_server=offline\n"); }
    // Settings of just these lines besides the call folder.
    void useSettings(const std::string& lines) { writeSettings(lines); }

    void startPlugin(core::ApiGuard::Clock clock = &runtime::time::now) {
        launchPlugin(std::move(clock));
        waitForSynchronisations(1);
    }
    // Without waiting for the first synchronisation, which needs a reachable mailbox.
    void launchPlugin(core::ApiGuard::Clock clock = &runtime::time::now) {
        if (!plugin)
            plugin = std::make_unique<skype::SkypeExtPlugin>(settingsPath.string(), timings, std::move(clock),
                                                             transcribing);
        ASSERT_TRUE(plugin->start());
        plugin->skypeGui().setObserver(&tray);
    }
    void restartPlugin() {
        plugin->stop();
        clients.clear();
        startPlugin();
    }

    // A new client with that state, attached once it announced itself; the core's synchronisation on the
    // connection is over when it returns.
    sim::SkypeSimulator& connectClient(const std::function<void(sim::SkypeState&)>& populate) {
        auto& client = attachClient(populate);
        waitForSynchronisations(1);
        return client;
    }
    // A new client with that state and those faults on its replies, attached once it announced itself;
    // the core's synchronisation on the connection may still be under way when it returns.
    sim::SkypeSimulator& attachClient(const std::function<void(sim::SkypeState&)>& populate,
                                      const std::vector<sim::FaultRule>& faults = {}) {
        auto& client = *clients.emplace_back(std::make_unique<sim::SkypeSimulator>());
        client.updateState(populate);
        for (const auto& fault : faults)
            client.addFault(fault);
        const long connections = tray.count("connect dialog closed");
        client.broadcastApiAvailable();
        EXPECT_TRUE(
            testing_support::waitFor([&] { return tray.count("connect dialog closed") > connections; }));
        return client;
    }

    // Each synchronisation of the core ends with this line once nothing is left to store.
    void waitForSynchronisations(long more) {
        synchronisations_ += more;
        EXPECT_TRUE(testing_support::waitFor(
            [&] { return log.count("N waiting for new chats/calls...") >= synchronisations_; }));
    }

    [[nodiscard]] std::vector<std::string> outLines() const {
        std::ifstream input(outFile, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(input, line);)
            lines.push_back(line);
        return lines;
    }
    // The message lines of the debugging file, chat by chat: "> text" or "< text", chats separated by "--".
    [[nodiscard]] std::vector<std::string> storedChats() const {
        std::vector<std::string> chats;
        for (const auto& line : outLines()) {
            if (line == std::string(53, '-'))
                chats.push_back("--");
            else if (!line.starts_with("Participants: "))
                chats.push_back(line.substr(line.find(' ', line.find(' ') + 1) + 1));
        }
        return chats;
    }
    // A value of the settings file as an independent reader finds it; empty when missing.
    [[nodiscard]] std::string onDisk(const std::string& section, const std::string& key) const {
        return testing_support::iniValueOnDisk(settingsPath, section, key).value_or("");
    }

    CapturedLog log;
    testing_support::temp_dir folder;
    const std::filesystem::path settingsPath = folder / "varnolt.ini";
    const std::filesystem::path outFile = folder / "chats.txt";
    const std::filesystem::path callFolder = folder / "calls";
    skype::SkypeApiTimings timings; // for plugins started from now on
    // A busy test machine may never leave the processor idle.
    recording::Transcriber::Scheduling transcribing = recording::Transcriber::Scheduling::Ordinary;
    testing_support::DBusSession bus;
    TrayStandIn tray;
    std::vector<std::unique_ptr<sim::SkypeSimulator>> clients;
    std::unique_ptr<skype::SkypeExtPlugin> plugin;

private:
    void writeSettings(const std::string& lines) const {
        std::ofstream(settingsPath, std::ios::binary)
            << "[CALL_HISTORY]\ncall_folder=" << callFolder.string() << "\n"
            << lines;
    }

    long synchronisations_ = 0;
};

} // namespace skype_testing
