#pragma once

#include "tests/support/DBusSession.h"
#include "tests/support/DovecotServer.h"
#include "tests/support/XvfbDisplay.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace demo {

struct demo_options {
    std::filesystem::path varnolt;
    std::filesystem::path skypesim;
    std::filesystem::path scenario;
    int chatActiveSeconds = 20;
    // Calls recorded in stereo, and transcribed before they are stored.
    bool stereo = false;
    bool transcribe = false;
    // Otherwise the user's display is used when DISPLAY is set.
    bool privateDisplay = false;
    // Where Varnolt's settings, log and recordings go, relative to the current folder or absolute; emptied
    // first; empty for a throwaway folder.
    std::filesystem::path folder;
    // Set from a signal handler; every wait gives up when it turns true.
    const std::atomic<bool>* interrupted = nullptr;
};

// What the mailbox holds in Varnolt's two folders.
struct folder_counts {
    int chats = 0;
    int calls = 0;
};

// Varnolt's whole path on one machine: a throwaway Dovecot with a demo account (TLS, trusted through the
// settings' ca_file), a private session bus, a display with a tray host when needed, the Skype client
// simulator playing a scenario, and the real varnolt program with prepared settings. Everything started
// is stopped on destruction.
class DemoSystem {
public:
    explicit DemoSystem(demo_options options);
    ~DemoSystem();
    DemoSystem(const DemoSystem&) = delete;
    DemoSystem& operator=(const DemoSystem&) = delete;

    void startVarnolt();
    // Through the tray menu's Exit; the program's exit code, or nothing when it did not end in time.
    std::optional<int> exitVarnolt();
    void startSkype();
    void stopSkype();

    [[nodiscard]] folder_counts countMails() const;
    // Waits until both folders hold at least that many mails; throws naming what is missing.
    void waitForMails(folder_counts expected, std::chrono::seconds timeout) const;
    // Independent reader's output: "records" lines or a readable summary (writing chat.eml/html to outdir).
    [[nodiscard]] std::string readMailbox(const std::string& mode,
                                          const std::filesystem::path& outdir = {}) const;

    [[nodiscard]] std::filesystem::path settingsFile() const { return configFolder() / "varnolt.ini"; }
    [[nodiscard]] std::filesystem::path logFile() const { return configFolder() / "varnolt.log"; }
    [[nodiscard]] std::filesystem::path callFolder() const { return folder_ / "calls"; }
    [[nodiscard]] std::filesystem::path outputFolder() const { return folder_ / "output"; }
    [[nodiscard]] const std::string& password() const { return password_; }
    [[nodiscard]] const std::string& user() const { return user_; }
    [[nodiscard]] const testing_support::DovecotServer& mailbox() const { return *dovecot_; }
    [[nodiscard]] const std::string& busAddress() const { return bus_.address(); }
    // The running program's process; 0 when it is not running.
    [[nodiscard]] pid_t varnoltPid() const { return varnolt_ ? varnolt_->pid() : 0; }

private:
    [[nodiscard]] std::filesystem::path configFolder() const { return folder_ / "config/Varnolt"; }
    void writeSettings() const;
    void sleepUnlessInterrupted(std::chrono::milliseconds pause) const;

    demo_options options_;
    std::optional<testing_support::temp_dir> throwaway_;
    std::filesystem::path folder_;
    std::string user_ = "demo";
    std::string password_;
    std::unique_ptr<testing_support::DovecotServer> dovecot_;
    testing_support::DBusSession bus_;
    std::optional<testing_support::XvfbDisplay> display_;
    std::unique_ptr<testing_support::child_process> skype_;
    std::unique_ptr<testing_support::child_process> varnolt_;
};

} // namespace demo
