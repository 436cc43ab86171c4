#include "sim/ScenarioRunner.h"

#include "runtime/pruntime_error.h"
#include "sim/ScenarioParser.h"
#include "tests/sim/ProgramPeer.h"
#include "tests/support/DBusSession.h"
#include "tests/support/wait_for.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

namespace {

using namespace std::chrono_literals;
using sim::ScenarioParser;
using sim::ScenarioRunner;
using sim_testing::ProgramPeer;
using testing::ElementsAre;
using testing::HasSubstr;
using testing_support::waitFor;

class ScenarioRunnerTest : public testing::Test {
protected:
    // Discovers until a client answered with success; returns its handle.
    std::string attachToAClient() {
        for (int attempt = 0; attempt < 100; ++attempt) {
            program.discover();
            if (waitFor([&] { return !program.attaches().empty(); }, 100ms))
                return program.attaches().front().skype;
        }
        return {};
    }

    std::vector<std::string> linesFrom(const std::string& skype, std::size_t count) {
        EXPECT_TRUE(waitFor([&] { return program.textsFrom(skype).size() >= count; }));
        return program.textsFrom(skype);
    }

    testing_support::DBusSession bus;
    ProgramPeer program;
    ScenarioRunner runner;
};

TEST_F(ScenarioRunnerTest, PlaysAConversationWithTheProgramAndEndsWithItsExitCode) {
    const auto scenario = ScenarioParser::parse(R"(
user me "Me Myself" current
user bob "Bob Builder"
chat "#me/$bob;1" members=me,bob
message 101 chat="#me/$bob;1" from=bob body=Hello
attach success
await attach
message-status 101 RECEIVED
await command "GET CHATMESSAGE 101 BODY" timeout=10s
message-status 101 READ reply-id=#99
exit 4
)");
    auto outcome = std::async(std::launch::async, [&] { return runner.run(scenario); });
    const std::string skype = attachToAClient();
    ASSERT_FALSE(skype.empty());
    EXPECT_THAT(linesFrom(skype, 1), ElementsAre("CHATMESSAGE 101 STATUS RECEIVED"));
    program.send(skype, "#1 GET CHATMESSAGE 101 BODY");
    EXPECT_THAT(linesFrom(skype, 3),
                ElementsAre("CHATMESSAGE 101 STATUS RECEIVED", "#1 CHATMESSAGE 101 BODY Hello",
                            "#99 CHATMESSAGE 101 STATUS READ"));
    EXPECT_EQ(outcome.get(), std::optional<int>(4));
    EXPECT_EQ(runner.client("skype").state().findMessage(101)->status, sim::MessageStatus::Read);
}

TEST_F(ScenarioRunnerTest, EachAwaitedCommandMustArriveAfterThePreviousOne) {
    const auto scenario = ScenarioParser::parse(R"(
attach success
await attach
await command "GET SKYPEVERSION"
await command "GET SKYPEVERSION"
send second
)");
    auto outcome = std::async(std::launch::async, [&] { return runner.run(scenario); });
    const std::string skype = attachToAClient();
    program.send(skype, "#1 GET SKYPEVERSION");
    linesFrom(skype, 1);
    EXPECT_EQ(outcome.wait_for(100ms), std::future_status::timeout) << "one version request is not two";
    program.send(skype, "#2 GET SKYPEVERSION");
    EXPECT_EQ(outcome.get(), std::nullopt);
    EXPECT_EQ(linesFrom(skype, 3).back(), "second");
}

TEST_F(ScenarioRunnerTest, RunsSeveralClientsUnderTheirOwnHandles) {
    EXPECT_EQ(runner.run(ScenarioParser::parse("client first\nversion 1.0\nclient second\nversion 2.0\n")),
              std::nullopt);
    const std::string first = runner.client("first").windowHandle();
    const std::string second = runner.client("second").windowHandle();
    program.discover();
    ASSERT_TRUE(waitFor([&] { return program.attaches().size() == 2; }));
    program.send(first, "#1 GET SKYPEVERSION");
    program.send(second, "#1 GET SKYPEVERSION");
    EXPECT_THAT(linesFrom(first, 1), ElementsAre("#1 SKYPEVERSION 1.0"));
    EXPECT_THAT(linesFrom(second, 1), ElementsAre("#1 SKYPEVERSION 2.0"));
}

TEST_F(ScenarioRunnerTest, ReportsTheLineOfAStepThatFails) {
    struct Row {
        const char* scenario;
        const char* message;
    };
    const Row rows[] = {
        {"user me\nawait command \"GET SKYPEVERSION\" timeout=50ms",
         "scenario line 2: timed out waiting for command 'GET SKYPEVERSION'"},
        {"await attach timeout=20ms", "scenario line 1: timed out waiting for a program to attach"},
        {"participant 5 bob", "scenario line 1: no call 5 for the participant"},
        {"call 5 partner=bob\naudio-stop 5 mic", "scenario line 2: the audio of call 5 has not started"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.scenario);
        ScenarioRunner fresh;
        try {
            (void)fresh.run(ScenarioParser::parse(row.scenario));
            ADD_FAILURE() << "no error";
        } catch (const runtime::pruntime_error& error) {
            EXPECT_THAT(error.what(), HasSubstr(row.message));
        }
    }
}

} // namespace
