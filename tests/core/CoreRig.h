#pragma once

#include "core/Core.h"
#include "core/FileServer.h"
#include "core/IniProperties.h"
#include "core/NetworkKey.h"
#include "core/NullServer.h"
#include "core/Plugin.h"
#include "tests/core/AckingServer.h"
#include "tests/core/CoreSamples.h"
#include "tests/core/Journal.h"
#include "tests/core/LogCapture.h"
#include "tests/core/RecordingGui.h"
#include "tests/core/ScriptedHistory.h"
#include "tests/core/UtcZone.h"
#include "tests/support/ini_value_on_disk.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace core_testing {

inline std::string fileText(const std::filesystem::path& path) {
    std::ifstream input(path, std::ios::binary);
    std::stringstream content;
    content << input.rdbuf();
    return content.str();
}

enum class ServerKind { Acking, File, Null };

// A real core on its own thread with real settings on a temporary file, a scripted history, a Gui that
// takes notes and a server of the test's choice. The plugin's components are created anew at every start,
// from what the rig holds, so a restart sees the same history and the settings left on disk.
class CoreRig {
public:
    CoreRig() { useUtc(); }
    ~CoreRig() { plugin_.stop(); }
    CoreRig(const CoreRig&) = delete;
    CoreRig& operator=(const CoreRig&) = delete;

    // What the components are made of; set before the components are created by the first settings() or
    // start().
    HistoryScript script;
    ServerKind serverKind = ServerKind::Acking;
    bool holdAcks = false;
    LoginAnswer loginAnswer = LoginAnswer::Ack;
    std::string nacText;
    bool withGui = true;
    bool withHook = true;
    // Makes the core's clock stand still at this time.
    std::optional<runtime::time> now;

    Journal gui;
    Journal server;
    Journal history;
    LogCapture log;
    testing_support::temp_dir folder;
    const std::filesystem::path settingsPath = folder / "varnolt.ini";
    const std::filesystem::path outFile = folder / "history.txt";

    // The plugin's settings; creates the components when they are not there yet.
    [[nodiscard]] core::Properties& settings() { return plugin_.properties(); }
    [[nodiscard]] core::Plugin& plugin() { return plugin_; }
    [[nodiscard]] bool start() { return plugin_.start(); }
    [[nodiscard]] bool restart() {
        plugin_.stop();
        return plugin_.start();
    }
    // Valid while started.
    [[nodiscard]] core::Core& core() { return *plugin_.core; }
    [[nodiscard]] AckingServer& ackingServer() { return dynamic_cast<AckingServer&>(plugin_.server()); }
    // Replaces the server as a plugin does when the mail settings change.
    void replaceServer() { plugin_.components->server = makeServer(); }

    // The percentages the Gui was shown, in order.
    [[nodiscard]] std::vector<int> progress() const {
        std::vector<int> shown;
        for (const std::string& entry : gui.startingWith("progress "))
            shown.push_back(std::stoi(entry.substr(entry.find(' ') + 1)));
        return shown;
    }
    // With back synchronisation switched on, every way into live tracking asks the server for it.
    [[nodiscard]] bool waitForBackSyncFrom(const runtime::time& bookmark) const {
        return waitForEntry(server, "back sync 5 " + bookmark.format(runtime::time::standardForm));
    }
    // Live tracking takes new messages; the other states drop them.
    [[nodiscard]] bool tracksLive(const runtime::time& time) {
        plugin_.hook().newMessage(sampleMessage(time));
        return waitForEntry(server, "save message " + text(time) + " 'hello'");
    }

    [[nodiscard]] bool logged(const std::string& text) const {
        return log.text().find(text) != std::string::npos;
    }
    [[nodiscard]] bool waitForLog(const std::string& text) const {
        return testing_support::waitFor([&] { return logged(text); });
    }
    [[nodiscard]] static bool waitForEntry(const Journal& journal, const std::string& entry) {
        return testing_support::waitFor([&] { return journal.contains(entry); });
    }
    // What an independent reader finds in the settings file.
    [[nodiscard]] std::string onDisk(const std::string& section, const std::string& key) const {
        return testing_support::iniValueOnDisk(settingsPath, section, key).value_or("");
    }
    [[nodiscard]] bool waitOnDisk(const std::string& section, const std::string& key,
                                  const std::string& value) const {
        return testing_support::waitFor([&] { return onDisk(section, key) == value; });
    }

private:
    class RigPlugin : public core::Plugin {
    public:
        explicit RigPlugin(CoreRig& rig) : Plugin("Test", rig.settingsPath.string()), rig_(rig) {}
        ~RigPlugin() override { stop(); }

        core::Core* core = nullptr;
        core::PluginComponents* components = nullptr;

    protected:
        void createComponents(core::PluginComponents& created) override {
            components = &created;
            if (rig_.withGui)
                created.gui = std::make_unique<RecordingGui>(rig_.gui);
            if (rig_.withHook)
                created.hook = std::make_unique<core::Hook>();
            created.server = rig_.makeServer();
            created.history = std::make_unique<ScriptedHistory>(rig_.script, rig_.history);
            created.properties = std::make_unique<core::IniProperties>(
                core::skypeNetworkKey, created.configuration, runtime::protection_key("testkey1"));
        }
        std::unique_ptr<core::CoreRunner> createCore() override {
            auto created = rig_.now ? std::make_unique<core::Core>(*this, [now = *rig_.now] { return now; })
                                    : Plugin::createCore();
            core = dynamic_cast<core::Core*>(created.get());
            return created;
        }

    private:
        CoreRig& rig_;
    };

    [[nodiscard]] std::unique_ptr<core::Server> makeServer() {
        switch (serverKind) {
        case ServerKind::File:
            return std::make_unique<core::FileServer>(outFile);
        case ServerKind::Null:
            return std::make_unique<core::NullServer>();
        case ServerKind::Acking:
            break;
        }
        return std::make_unique<AckingServer>(server, holdAcks, loginAnswer, nacText);
    }

    RigPlugin plugin_{*this};
};

} // namespace core_testing
