#include "tests/support/XvfbDisplay.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"
#include "tests/system/DemoSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

namespace {

using namespace std::chrono_literals;

// A top-level window of that title that is shown on the display (an unmapped one is not).
bool windowShown(const std::string& title) {
    return testing_support::runProcess({"xwininfo", "-name", title}).output.find("Map State: IsViewable") !=
           std::string::npos;
}

// Whether Varnolt's icon is docked in trayer's panel: a window of the program's class below the panel's.
bool trayIconDocked() {
    std::istringstream tree(testing_support::runProcess({"xwininfo", "-root", "-tree"}).output);
    std::optional<size_t> panelIndent;
    for (std::string line; std::getline(tree, line);) {
        const size_t indent = line.find_first_not_of(' ');
        if (panelIndent && indent <= *panelIndent)
            panelIndent.reset();
        if (line.find("(\"panel\" \"trayer\")") != std::string::npos)
            panelIndent = indent;
        else if (panelIndent && line.find("(\"varnolt\" \"varnolt\")") != std::string::npos)
            return true;
    }
    return false;
}

// Varnolt as a user runs it: the real program on a display of the test's own, a private bus, a Dovecot
// account and the Skype simulator playing a scenario.
class VarnoltDesktopTest : public testing::Test {
protected:
    explicit VarnoltDesktopTest(
        const char* scenario = "tests/app/call_during_report.scenario",
        testing_support::XvfbDisplay::TrayHost trayHost = testing_support::XvfbDisplay::TrayHost::started)
        : display(trayHost), system(options(scenario)) {}

    static demo::demo_options options(const char* scenario) {
        demo::demo_options options;
        options.varnolt = VARNOLT_PATH;
        options.skypesim = SKYPESIM_PATH;
        options.scenario = std::filesystem::path(VARNOLT_SOURCE_DIR) / scenario;
        options.chatActiveSeconds = 5;
        return options;
    }

    static bool instanceRunning() {
        const auto answer = testing_support::runProcess(
            {"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.varnolt.MainWindow"});
        return answer.output.find("boolean true") != std::string::npos;
    }

    static void command(unsigned id) {
        (void)testing_support::runProcess({"dbus-send", "--session", "--type=method_call",
                                           "--dest=org.varnolt.MainWindow", "/MainWindow",
                                           "org.varnolt.MainWindow.Command", "uint32:" + std::to_string(id)});
    }

    [[nodiscard]] std::string logText() const {
        std::ifstream file(system.logFile());
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    testing_support::XvfbDisplay display;
    demo::DemoSystem system;
};

// The mail program keeps the report's draft in the foreground until the user sends it, at most two minutes.
TEST_F(VarnoltDesktopTest, ACallDuringAProblemReportIsRecordedAndTheTrayStaysReachable) {
    const testing_support::temp_dir bin;
    const auto arguments = bin / "xdg-email.args";
    const auto release = bin / "sent";
    const auto ended = bin / "xdg-email.ended";
    std::ofstream(bin / "xdg-email") << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << arguments.string()
                                     << "'\ni=0\nwhile [ $i -lt 1200 ] && [ ! -e '" << release.string()
                                     << "' ]; do i=$((i+1)); sleep 0.1; done\ntouch '" << ended.string()
                                     << "'\n";
    std::filesystem::permissions(bin / "xdg-email", std::filesystem::perms::owner_all);
    const std::string path = std::getenv("PATH");
    ::setenv("PATH", (bin.path().string() + ":" + path).c_str(), 1);
    system.startVarnolt();
    ::setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(testing_support::waitFor(&instanceRunning, 30s));

    command(40017);
    ASSERT_TRUE(testing_support::waitFor([&] { return std::filesystem::exists(arguments); }, 30s));
    command(57664);
    EXPECT_TRUE(testing_support::waitFor([] { return windowShown("About Varnolt"); }, 30s))
        << "the tray window answers while the draft is open";
    system.startSkype();

    EXPECT_NO_THROW(system.waitForMails({0, 1}, 120s)) << logText();
    EXPECT_FALSE(std::filesystem::exists(ended)) << "the draft was open all the time";
    std::ofstream(release) << "";
    EXPECT_TRUE(testing_support::waitFor([&] { return std::filesystem::exists(ended); }, 30s));
}

class VarnoltWithoutTrayTest : public VarnoltDesktopTest {
protected:
    VarnoltWithoutTrayTest()
        : VarnoltDesktopTest("tests/system/short.scenario", testing_support::XvfbDisplay::TrayHost::later) {}
};

TEST_F(VarnoltWithoutTrayTest, ShowsItsCommandsInAWindowAndKeepsWorkingUntilATrayAppears) {
    system.startSkype();
    system.startVarnolt();

    ASSERT_TRUE(testing_support::waitFor([] { return windowShown("Varnolt"); }, 30s));
    EXPECT_NO_THROW(system.waitForMails({2, 1}, 120s)) << "chats and the call are stored all the same";
    testing_support::screenshot("tray-stand-in");

    display.startTrayHost();
    EXPECT_TRUE(testing_support::waitFor([] { return !windowShown("Varnolt"); }, 30s));
    EXPECT_TRUE(testing_support::waitFor(&trayIconDocked, 30s))
        << testing_support::runProcess({"xwininfo", "-root", "-tree"}).output;
}

} // namespace
