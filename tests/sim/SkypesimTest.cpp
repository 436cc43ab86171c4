#include "tests/sim/ApiProgramPeer.h"
#include "tests/sim/ProgramPeer.h"
#include "tests/support/DBusSession.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>

namespace {

using namespace std::chrono_literals;
using sim_testing::ProgramPeer;
using testing_support::runProcess;
using testing_support::waitFor;

// The build passes the program's path and builds it before this test.
std::filesystem::path skypesim() {
    return SKYPESIM_PATH;
}

class SkypesimTest : public testing::Test {
protected:
    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }

    testing_support::temp_dir dir;
};

TEST_F(SkypesimTest, ChecksAScenarioWithoutRunningIt) {
    const auto good =
        runProcess({skypesim(), "--check", write("good.txt", "user me \"Me\" current\nwait 1s\n")});
    EXPECT_EQ(good.exitCode, 0);
    EXPECT_THAT(good.output, testing::HasSubstr("2 steps"));
    EXPECT_EQ(runProcess({skypesim(), "--check", write("bad.txt", "user me\nfly away\n")}).exitCode, 2);
    EXPECT_EQ(runProcess({skypesim(), "--check", (dir / "missing.txt").string()}).exitCode, 2);
    EXPECT_EQ(runProcess({skypesim(), "--louder", write("any.txt", "")}).exitCode, 2);
    EXPECT_EQ(runProcess({skypesim()}).exitCode, 2);
}

TEST_F(SkypesimTest, RunsAScenarioOnTheSessionBusAndExitsWhereItSays) {
    testing_support::DBusSession bus;
    ProgramPeer program;
    const std::string scenario = write("run.txt", R"(user me "Me Myself" current
attach success
await attach
connstatus ONLINE
await command "PROTOCOL 7"
exit 5
)");
    auto finished = std::async(std::launch::async, [&] { return runProcess({skypesim(), scenario}); });
    std::string skype;
    for (int attempt = 0; attempt < 100 && skype.empty(); ++attempt) {
        program.discover();
        if (waitFor([&] { return !program.attaches().empty(); }, 100ms))
            skype = program.attaches().front().skype;
    }
    ASSERT_FALSE(skype.empty());
    EXPECT_TRUE(
        waitFor([&] { return program.textsFrom(skype) == std::vector<std::string>{"CONNSTATUS ONLINE"}; }));
    EXPECT_EQ(program.send(skype, "PROTOCOL 7"), 1U);
    EXPECT_EQ(finished.get().exitCode, 5);
    EXPECT_THROW(program.send(skype, "#1 GET SKYPEVERSION"), sdbus::Error) << "the client left the bus";
}

// The switch and the scenario's statement choose Skype's own transport alike.
TEST_F(SkypesimTest, SpeaksSkypesOwnTransportWhenTheSwitchOrTheScenarioSaysSo) {
    const std::string script = R"(user me "Me Myself" current
name offline ok
await attach
connstatus ONLINE
await command "PROTOCOL 7"
exit 5
)";
    const struct {
        const char* name;
        std::vector<std::string> arguments;
    } rows[] = {
        {"switch", {skypesim(), "--skype-api", write("switch.txt", script)}},
        {"statement", {skypesim(), write("statement.txt", "transport skype-api\n" + script)}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        testing_support::DBusSession bus;
        sim_testing::ApiProgramPeer program;
        auto finished = std::async(std::launch::async, [&] { return runProcess(row.arguments); });
        std::string answer;
        ASSERT_TRUE(waitFor([&] {
            try {
                answer = program.invoke("NAME Varnolt");
            } catch (const sdbus::Error&) {
                return false; // not on the bus yet
            }
            return answer == "OK";
        }));
        EXPECT_TRUE(
            waitFor([&] { return program.notified() == std::vector<std::string>{"CONNSTATUS ONLINE"}; }));
        EXPECT_EQ(program.invoke("PROTOCOL 7"), "PROTOCOL 7");
        EXPECT_EQ(finished.get().exitCode, 5);
    }
}

TEST_F(SkypesimTest, EndsWithStatusOneWhenAnAwaitTimesOut) {
    testing_support::DBusSession bus;
    EXPECT_EQ(runProcess({skypesim(), write("lonely.txt", "await attach timeout=50ms\n")}).exitCode, 1);
}

} // namespace
