#include "skype/SkypeProperties.h"
#include "tests/support/DBusSession.h"
#include "tests/support/HostilePeer.h"
#include "tests/support/child_process.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

using namespace std::chrono_literals;
using testing_support::HostilePeer;

constexpr unsigned aboutCommand = 57664;
constexpr unsigned exitCommand = 57665;

std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The varnolt program against peers that accept every connection and never say a word: the mail server
// for IMAP and SMTP, and every web address it may load.
class SilentPeersTest : public testing::Test {
protected:
    SilentPeersTest() {
        ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        std::filesystem::create_directories(config / "Varnolt");
    }
    ~SilentPeersTest() override { ::unsetenv("XDG_CONFIG_HOME"); }

    // A configured account, so that the program logs in at once.
    void writeSettings() const {
        const std::string web = http.address("http");
        std::ofstream(settingsFile())
            << "[CONNECTION]\nmail_server=custom\nmail_server_addr=127.0.0.1\nmail_server_ssl=true"
            << "\nmail_server_port=" << imap.port()
            << "\nsmtp_server_addr=127.0.0.1\nsmtp_server_port=" << smtp.port()
            << "\nsmtp_server_encryption=no\nstatistics_base=" << web << "\nservice_base=" << web
            << "service/\noauth_token_host=" << web << "\ncontacts_host=" << web
            << "\nclient_login_address=" << web << "accounts/ClientLogin\n";
        skype::SkypeProperties settings(settingsFile().string());
        settings.setLogin({"anna", "pa55-word", false, {}, {}});
        settings.close();
    }

    [[nodiscard]] std::filesystem::path settingsFile() const { return config / "Varnolt/varnolt.ini"; }

    // Answered on the program's user-interface thread, so an answer shows that thread free.
    static bool commandAnswered(unsigned id) {
        return testing_support::runProcess({"dbus-send", "--session", "--print-reply", "--reply-timeout=5000",
                                            "--dest=org.varnolt.MainWindow", "/MainWindow",
                                            "org.varnolt.MainWindow.Command", "uint32:" + std::to_string(id)})
                   .exitCode == 0;
    }

    static bool instanceRunning() {
        const auto answer = testing_support::runProcess(
            {"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.varnolt.MainWindow"});
        return answer.output.find("boolean true") != std::string::npos;
    }

    static bool windowShown(const std::string& title) {
        return testing_support::runProcess({"xwininfo", "-root", "-tree"}).output.find('"' + title + '"') !=
               std::string::npos;
    }

    // Every copy of the program that runs with this test's settings folder.
    [[nodiscard]] std::vector<std::string> programsOfThisTest() const {
        const std::string marker = "XDG_CONFIG_HOME=" + config.path().string() + std::string(1, '\0');
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::error_code error;
            const auto exe = std::filesystem::read_symlink(entry.path() / "exe", error);
            if (error || exe != std::filesystem::path(VARNOLT_PATH))
                continue;
            if (fileText(entry.path() / "environ").find(marker) != std::string::npos)
                found.push_back(entry.path().filename().string() + ": " + fileText(entry.path() / "cmdline"));
        }
        return found;
    }

    // Exit from the tray menu ends the program and everything it started, well within ten seconds.
    void expectExitEndsEverything(testing_support::child_process& program) const {
        EXPECT_TRUE(commandAnswered(aboutCommand));
        EXPECT_TRUE(testing_support::waitFor([] { return windowShown("About Varnolt"); }, 20s));

        EXPECT_TRUE(commandAnswered(exitCommand));

        EXPECT_EQ(program.waitForExit(10s), 0) << fileText(config / "Varnolt/varnolt.log");
        EXPECT_TRUE(testing_support::waitFor([&] { return programsOfThisTest().empty(); }, 2s))
            << testing::PrintToString(programsOfThisTest());
    }

    testing_support::temp_dir config;
    testing_support::DBusSession bus;
    HostilePeer imap{HostilePeer::behaviour::silent};
    HostilePeer smtp{HostilePeer::behaviour::silent};
    HostilePeer http{HostilePeer::behaviour::silent};
};

TEST_F(SilentPeersTest, AConfiguredProgramStaysResponsiveAndExitsWhileTheMailServerIsSilent) {
    writeSettings();
    testing_support::child_process program({VARNOLT_PATH}, config / "varnolt.out");
    ASSERT_TRUE(testing_support::waitFor(&instanceRunning, 30s));
    ASSERT_TRUE(testing_support::waitFor([&] { return imap.connections() >= 1; }, 30s));

    expectExitEndsEverything(program);
}

} // namespace
