#include "tests/support/DBusSession.h"
#include "tests/support/HttpsServer.h"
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

std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The varnolt program as a user starts it, on a private bus with its own settings folder.
class VarnoltTest : public testing::Test {
protected:
    VarnoltTest() {
        ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        std::filesystem::create_directories(config / "Varnolt");
        std::ofstream(config / "Varnolt/varnolt.ini") << "[CONNECTION]\nmail_server=offline\n";
    }

    static testing_support::process_result run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), VARNOLT_PATH);
        return testing_support::runProcess(arguments);
    }

    static std::unique_ptr<testing_support::child_process> start(std::vector<std::string> arguments = {}) {
        arguments.insert(arguments.begin(), VARNOLT_PATH);
        return std::make_unique<testing_support::child_process>(arguments);
    }

    static bool instanceRunning() {
        const auto answer = testing_support::runProcess(
            {"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
             "org.freedesktop.DBus.NameHasOwner", "string:org.varnolt.MainWindow"});
        return answer.output.find("boolean true") != std::string::npos;
    }

    static void command(unsigned id) {
        (void)testing_support::runProcess({"dbus-send", "--session", "--type=method_call",
                                           "--dest=org.varnolt.MainWindow", "/MainWindow",
                                           "org.varnolt.MainWindow.Command", "uint32:" + std::to_string(id)});
    }

    static bool windowShown(const std::string& title) {
        return testing_support::runProcess({"xwininfo", "-root", "-tree"}).output.find('"' + title + '"') !=
               std::string::npos;
    }

    [[nodiscard]] std::string log(const char* suffix = "") const {
        return fileText(config / (std::string("Varnolt/varnolt.log") + suffix));
    }

    testing_support::temp_dir config;
    testing_support::DBusSession bus;
};

TEST_F(VarnoltTest, ASecondStartOpensTheAboutWindowOfTheFirstAndExitsWithZero) {
    const auto first = start();
    ASSERT_TRUE(testing_support::waitFor(&instanceRunning, 30s));

    EXPECT_EQ(run({}).exitCode, 0);

    EXPECT_NE(log("~").find("launch() already running"), std::string::npos) << log("~");
    EXPECT_NE(log("~").find("show() success"), std::string::npos) << log("~");
    EXPECT_NE(log().find("Run() enter"), std::string::npos) << "the running instance's log was replaced";
    EXPECT_TRUE(testing_support::waitFor([] { return windowShown("About Varnolt"); }, 20s));
}

TEST_F(VarnoltTest, ShowWithNothingRunningSaysSoAndExitsWithZero) {
    std::filesystem::remove_all(config / "Varnolt");

    EXPECT_EQ(run({"-show"}).exitCode, 0);

    EXPECT_NE(log().find("show() couldn't find Varnolt window"), std::string::npos) << log();
    EXPECT_FALSE(instanceRunning());
}

struct NotASwitch {
    const char* name;
    const char* argument;
};

class NotASwitchTest : public VarnoltTest, public testing::WithParamInterface<NotASwitch> {};

TEST_P(NotASwitchTest, StartsTheTrayApplication) {
    const auto instance = start({GetParam().argument});
    EXPECT_TRUE(testing_support::waitFor(&instanceRunning, 30s));
}

INSTANTIATE_TEST_SUITE_P(Spellings, NotASwitchTest,
                         testing::Values(NotASwitch{"ShowInCapitals", "-SHOW"},
                                         NotASwitch{"ShowWithABlank", "-show "},
                                         NotASwitch{"UninstallInMixedCase", "-Uninstall"}),
                         [](const testing::TestParamInfo<NotASwitch>& info) { return info.param.name; });

TEST_F(VarnoltTest, ExitFromTheTrayMenuEndsTheProgramWithZeroWithinFiveSeconds) {
    const auto instance = start();
    ASSERT_TRUE(testing_support::waitFor(&instanceRunning, 30s));

    command(57665);

    EXPECT_EQ(instance->waitForExit(5s), 0);
    EXPECT_NE(log().find("Run() exit"), std::string::npos) << log();
}

TEST_F(VarnoltTest, TheEndOfTheSessionStopsTheProgramInOrder) {
    const auto instance = start();
    ASSERT_TRUE(testing_support::waitFor(&instanceRunning, 30s));

    instance->signal(SIGTERM);

    EXPECT_EQ(instance->waitForExit(10s), 0);
    EXPECT_NE(log().find("CMainDlg::OnEndSession()"), std::string::npos) << log();
    EXPECT_NE(log().find("Run() exit"), std::string::npos) << log();
}

TEST_F(VarnoltTest, NavigateLoadsTheStatisticsAddressWithTheProductAsAgent) {
    testing_support::HttpsServer statistics;
    statistics.respond("/stat/first_run", 200, "OK", "<html><body>counted</body></html>");
    std::ofstream(config / "Varnolt/varnolt.ini", std::ios::app)
        << "statistics_base=" << statistics.baseAddress() << "\nca_file=" << statistics.caFile().string() << "\n";

    EXPECT_EQ(run({"-navigate", "stat/first_run"}).exitCode, 1);

    const auto requests = statistics.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/stat/first_run");
    EXPECT_EQ(requests[0].headers.at("User-Agent"), "Varnolt");
    EXPECT_NE(log().find("navigate() success"), std::string::npos) << log();
}

TEST_F(VarnoltTest, NavigateToAnAddressThatDoesNotAnswerFailsQuietly) {
    std::ofstream(config / "Varnolt/varnolt.ini", std::ios::app) << "statistics_base=https://127.0.0.1:1/\n";

    const auto navigated = run({"-navigate", "stat/first_run"});

    EXPECT_EQ(navigated.exitCode, 0);
    EXPECT_NE(log().find("navigate() failed"), std::string::npos) << log();
}

TEST(VarnoltUsageTest, HelpAndVersionPrintAndExitWithZero) {
    const auto help = testing_support::runProcess({VARNOLT_PATH, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("Usage: varnolt"), std::string::npos) << help.output;
    const auto version = testing_support::runProcess({VARNOLT_PATH, "--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, "Varnolt 2.4.3\n");
}

// The crash reporter is looked up beside the executable, so the program runs from a copy in a folder where
// a stand-in reporter records what it was given.
class CrashTest : public VarnoltTest {
protected:
    CrashTest() {
        std::filesystem::copy_file(VARNOLT_PATH, program);
        ::setenv("VARNOLT_TEST_FATAL_ERROR", "the state machine broke", 1);
    }
    ~CrashTest() override { ::unsetenv("VARNOLT_TEST_FATAL_ERROR"); }

    void installReporter() const {
        std::ofstream(bin / "bugreport") << "#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.args.tmp\"\nmv \"$0.args.tmp\" \"$0.args\"\n";
        std::filesystem::permissions(bin / "bugreport", std::filesystem::perms::owner_all);
    }

    testing_support::temp_dir bin;
    const std::filesystem::path program = bin / "varnolt";
};

TEST_F(CrashTest, AFatalErrorIsLoggedReportedAndEndsWithOne) {
    installReporter();

    EXPECT_EQ(testing_support::runProcess({program.string()}).exitCode, 1);

    EXPECT_NE(log().find("fatalError() 'the state machine broke'"), std::string::npos) << log();
    ASSERT_TRUE(testing_support::waitFor([&] { return std::filesystem::exists(bin / "bugreport.args"); }));
    EXPECT_EQ(fileText(bin / "bugreport.args"),
              "/crash| Norvane Client Suite version: 1.5.3\r\nthe state machine broke|");
}

TEST_F(CrashTest, AMissingReporterIsLoggedAndTheProgramStillEndsWithOne) {
    EXPECT_EQ(testing_support::runProcess({program.string()}).exitCode, 1);

    EXPECT_NE(log().find("couldn't run bugreport"), std::string::npos) << log();
}

} // namespace
