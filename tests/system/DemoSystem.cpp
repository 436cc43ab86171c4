#include "tests/system/DemoSystem.h"

#include "skype/SkypeProperties.h"
#include "tests/support/run_process.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace demo {
namespace {

using namespace std::chrono_literals;

std::string randomPassword() {
    std::random_device random;
    std::ostringstream text;
    text << std::hex << random() << random();
    return text.str();
}

std::filesystem::path reader() {
    return std::filesystem::path(VARNOLT_SOURCE_DIR) / "tests/system/mailbox_report.py";
}

} // namespace

DemoSystem::DemoSystem(demo_options options)
    : options_(std::move(options)), password_(randomPassword()),
      dovecot_(std::make_unique<testing_support::DovecotServer>()) {
    if (options_.folder.empty()) {
        throwaway_.emplace();
        folder_ = throwaway_->path();
    } else {
        folder_ = std::filesystem::absolute(options_.folder);
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    dovecot_->addUser(user_, password_);
    if (options_.privateDisplay || !std::getenv("DISPLAY"))
        display_.emplace();
    ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    writeSettings();
}

DemoSystem::~DemoSystem() {
    if (varnolt_)
        (void)exitVarnolt();
    skype_.reset();
}

// Everything but the password as plain settings; the password goes through the program's own store, which
// keeps it protected. Calls are stored without asking for notes, and the partner is not told in the chat
// that the call is recorded, so the chats hold exactly the scenario's messages.
void DemoSystem::writeSettings() const {
    std::filesystem::create_directories(configFolder());
    std::ofstream(settingsFile()) << "[CONNECTION]\nmail_server=custom\nmail_server_addr=" << dovecot_->host()
                                  << "\nmail_server_ssl=true\nmail_server_port=" << dovecot_->imapsPort()
                                  << "\nca_file=" << dovecot_->caFile().string()
                                  << "\n[ADVANCED]\ncall_notes=false\nchat_active_seconds="
                                  << options_.chatActiveSeconds << "\nrecord_stereo=" << std::boolalpha
                                  << options_.stereo << "\ntranscribe_calls=" << options_.transcribe
                                  << "\n[CALL_HISTORY]\ncall_folder=" << callFolder().string()
                                  << "\n[OTHER]\nrecord_notif=false\n";
    skype::SkypeProperties settings(settingsFile().string());
    settings.setLogin({user_, password_, false, {}, {}});
    settings.close();
}

void DemoSystem::startVarnolt() {
    varnolt_ = std::make_unique<testing_support::child_process>(
        std::vector<std::string>{options_.varnolt.string()}, folder_ / "varnolt.out");
}

std::optional<int> DemoSystem::exitVarnolt() {
    // Ctrl-C reaches the whole process group: the program may have ended on its own already.
    if (const std::optional<int> ended = varnolt_->waitForExit(0ms)) {
        varnolt_.reset();
        return ended;
    }
    (void)testing_support::runProcess({"dbus-send", "--session", "--type=method_call",
                                       "--dest=org.varnolt.MainWindow", "/MainWindow",
                                       "org.varnolt.MainWindow.Command", "uint32:57665"});
    const std::optional<int> code = varnolt_->waitForExit(5s);
    varnolt_.reset();
    return code;
}

void DemoSystem::startSkype() {
    skype_ = std::make_unique<testing_support::child_process>(
        std::vector<std::string>{options_.skypesim.string(), options_.scenario.string()},
        folder_ / "skypesim.out");
}

void DemoSystem::stopSkype() {
    if (skype_)
        skype_->kill(SIGTERM);
    skype_.reset();
}

std::string DemoSystem::readMailbox(const std::string& mode, const std::filesystem::path& outdir) const {
    std::vector<std::string> arguments{"/usr/bin/python3",
                                       reader().string(),
                                       dovecot_->host(),
                                       std::to_string(dovecot_->imapPort()),
                                       user_,
                                       password_,
                                       mode};
    if (!outdir.empty())
        arguments.push_back(outdir.string());
    const auto result = testing_support::runProcess(arguments);
    if (result.exitCode != 0)
        throw std::runtime_error("the mailbox reader failed (" + mode + ")");
    return result.output;
}

folder_counts DemoSystem::countMails() const {
    folder_counts counts;
    std::istringstream lines(readMailbox("count"));
    for (std::string line; std::getline(lines, line);) {
        const int count = std::stoi(line);
        if (line.ends_with("Skype chats"))
            counts.chats = count;
        else if (line.ends_with("Skype calls"))
            counts.calls = count;
    }
    return counts;
}

void DemoSystem::waitForMails(folder_counts expected, std::chrono::seconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const folder_counts found = countMails();
        if (found.chats >= expected.chats && found.calls >= expected.calls)
            return;
        if (std::chrono::steady_clock::now() >= deadline)
            throw std::runtime_error("after " + std::to_string(timeout.count()) + " s the mailbox holds " +
                                     std::to_string(found.chats) + " of " + std::to_string(expected.chats) +
                                     " chat mails in \"Skype chats\" and " + std::to_string(found.calls) +
                                     " of " + std::to_string(expected.calls) +
                                     " call mails in \"Skype calls\"; see " + logFile().string());
        sleepUnlessInterrupted(1s);
    }
}

void DemoSystem::sleepUnlessInterrupted(std::chrono::milliseconds pause) const {
    std::this_thread::sleep_for(pause);
    if (options_.interrupted && options_.interrupted->load())
        throw std::runtime_error("interrupted");
}

} // namespace demo
