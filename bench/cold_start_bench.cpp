// Cold start of the whole engine (core, Skype plugin and IMAP server) from its settings file until Skype
// is attached and the mailbox logged in, with a running simulated client on a private bus and Dovecot
// over TLS. The peer is the least either step needs, measured in the same run one after the other: a bare
// IMAP login (ImapClient's connect and LOGIN over the same TLS, which is all that login is, without
// imaplib's interpreter start) plus a bare attach round trip over raw sdbus-c++ (discover, the client's
// attach call, PROTOCOL out and its answer back).
#include "bench/BenchReport.h"
#include "bench/QuietLog.h"
#include "mailbox/ImapClient.h"
#include "plugin/IGuiEventObserver.h"
#include "plugin/SkypeExtGui.h"
#include "plugin/SkypeExtPlugin.h"
#include "sim/SkypeSimulator.h"

#include "tests/support/DBusSession.h"
#include "tests/support/DovecotServer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* user = "cold-start";
constexpr const char* password = "bench-Pass1";
constexpr const char* objectPath = "/com/skype/ControlAPI";
constexpr const char* interfaceName = "com.skype.ControlAPI";
constexpr const char* protocolLine = "PROTOCOL 7";
constexpr int rounds = 15;
constexpr auto deadline = std::chrono::milliseconds(30000);

using clock_type = std::chrono::steady_clock;

double secondsSince(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// The tray window's part: waits until the plugin reports the login.
class LoginWatch final : public skype::IGuiEventObserver {
public:
    void onLoginFailed(const std::string& error) override { finish("login failed: " + error); }
    void onLoginSucceeded() override { finish({}); }
    void closeConnectDialog() override {}
    void onSkypeDisconnected() override {}
    void onMenuItemClicked(const std::string&, const std::string&, const core::ChatPtr&) override {}
    void onCallRecorded(const core::CallRecordPtr&) override {}
    void showSkypeAuthorization() override {}
    void onForwarded() override {}
    void onForwardFailed(const std::string&) override {}

    void waitForLogin() {
        std::unique_lock lock(lock_);
        if (!changed_.wait_for(lock, deadline, [&] { return outcome_.has_value(); }))
            throw std::runtime_error("the engine did not log in in time");
        if (!outcome_->empty())
            throw std::runtime_error(*outcome_);
    }

private:
    void finish(std::string failure) {
        std::scoped_lock lock(lock_);
        outcome_ = std::move(failure);
        changed_.notify_all();
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::optional<std::string> outcome_; // empty: logged in
};

// Each start finds the client idle: whatever it still had to say to the previous engine has been said.
// The worker may attach before the tray window could register, so the plugin's own status tells when it
// did; it usually has by the login, which takes longer.
double engineStart(const std::filesystem::path& settings, const sim::SkypeSimulator& client) {
    if (!testing_support::waitFor([&] { return client.idle(); }, deadline))
        throw std::runtime_error("the simulated client stayed busy");
    LoginWatch watch;
    const auto start = clock_type::now();
    auto plugin = std::make_unique<skype::SkypeExtPlugin>(settings.string());
    plugin->skypeGui().setObserver(&watch);
    if (!plugin->start())
        throw std::runtime_error("the plugin did not start");
    watch.waitForLogin();
    if (!testing_support::waitFor([&] { return plugin->status().code == core::StatusCode::LoggedIn; },
                                  deadline))
        throw std::runtime_error("the engine did not attach in time");
    const double elapsed = secondsSince(start);
    plugin.reset();
    return elapsed;
}

double bareLogin(const testing_support::DovecotServer& dovecot) {
    const auto start = clock_type::now();
    mailbox::ImapClient client;
    if (!client.connect({dovecot.host(), dovecot.imapsPort(), true, dovecot.caFile()}) ||
        !client.login(user, password))
        throw std::runtime_error("bare login failed: " + client.lastError());
    const double elapsed = secondsSince(start);
    client.logout();
    return elapsed;
}

template <class Value> void await(std::future<Value>& future, const char* what) {
    if (future.wait_for(deadline) != std::future_status::ready)
        throw std::runtime_error(std::string("bare attach: no ") + what);
}

double bareAttach(const std::string& skypeWindow) {
    const auto start = clock_type::now();
    std::promise<uint32_t> attachStatus;
    std::promise<void> protocolAnswer;
    bool answered = false;
    const auto connection = sdbus::createSessionBusConnection();
    const auto object = sdbus::createObject(*connection, objectPath);
    object->registerMethod("SkypeControlAPIAttach")
        .onInterface(interfaceName)
        .implementedAs([&](uint32_t status) {
            attachStatus.set_value(status);
            return uint32_t{1};
        });
    object->registerMethod("CopyData")
        .onInterface(interfaceName)
        .implementedAs([&](const std::vector<uint8_t>& data) {
            if (!answered && std::string(data.begin(), data.end()).starts_with(protocolLine)) {
                answered = true;
                protocolAnswer.set_value();
            }
            return uint32_t{1};
        });
    object->registerSignal("SkypeControlAPIDiscover").onInterface(interfaceName);
    object->finishRegistration();
    connection->enterEventLoopAsync();
    object->emitSignal("SkypeControlAPIDiscover").onInterface(interfaceName);
    auto attached = attachStatus.get_future();
    await(attached, "attach call");
    if (attached.get() != 0)
        throw std::runtime_error("bare attach refused");

    const auto proxy = sdbus::createProxy(*connection, skypeWindow, objectPath);
    const std::string line = protocolLine;
    std::vector<uint8_t> data(line.begin(), line.end());
    data.push_back(0);
    std::promise<uint32_t> handled;
    proxy->callMethodAsync("CopyData")
        .onInterface(interfaceName)
        .withArguments(data)
        .uponReplyInvoke(
            [&](const sdbus::Error* error, uint32_t result) { handled.set_value(error ? 0 : result); });
    auto sent = handled.get_future();
    await(sent, "answer to the PROTOCOL call");
    if (sent.get() != 1)
        throw std::runtime_error("bare attach: PROTOCOL not handled");
    auto answer = protocolAnswer.get_future();
    await(answer, "PROTOCOL line back");
    const double elapsed = secondsSince(start);
    connection->leaveEventLoop();
    return elapsed;
}

// The settings file as the options dialog leaves it: the test server over TLS and the stored login.
std::filesystem::path writeSettings(const testing_support::temp_dir& folder,
                                    const testing_support::DovecotServer& dovecot) {
    const auto path = folder / "varnolt.ini";
    std::ofstream(path, std::ios::binary)
        << "[CALL_HISTORY]\ncall_folder=" << (folder / "calls").string()
        << "\n[CONNECTION]\nmail_server=custom\nmail_server_addr=" << dovecot.host()
        << "\nmail_server_ssl=true\nmail_server_port=" << dovecot.imapsPort()
        << "\nca_file=" << dovecot.caFile().string() << "\n";
    skype::SkypeExtPlugin(path.string()).properties().setLogin({user, password, false, {}, {}});
    return path;
}

} // namespace

int main() {
    try {
        bench::quietLog();
        testing_support::temp_dir folder;
        testing_support::DBusSession bus;
        testing_support::DovecotServer dovecot;
        dovecot.addUser(user, password);
        sim::SkypeSimulator client;
        client.updateState([](sim::SkypeState& state) {
            state.addUser({"me", "Me Myself"});
            state.setCurrentUser("me");
        });
        const auto settings = writeSettings(folder, dovecot);

        bench::Measure coldStart("cold start to Skype attached and mailbox logged in",
                                 "bare IMAP login + bare attach", "ms", {bench::Better::Lower, 1.10});
        coldStart.alternate(
            rounds, [&] { return 1000 * engineStart(settings, client); },
            [&] { return 1000 * (bareLogin(dovecot) + bareAttach(client.windowHandle())); });
        coldStart.report();
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cold_start_bench: %s\n", error.what());
        return 2;
    }
}
