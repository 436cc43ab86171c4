#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace app {
namespace {

struct Row {
    const char* name;
    const char* commandLine;
    Job::Kind kind;
    const char* argument;
};

class CommandLineTest : public testing::TestWithParam<Row> {};

TEST_P(CommandLineTest, PicksTheJob) {
    const Job job = parseCommandLine(GetParam().commandLine);
    EXPECT_EQ(job.kind, GetParam().kind);
    EXPECT_EQ(job.argument, GetParam().argument);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, CommandLineTest,
    testing::Values(Row{"Empty", "", Job::Kind::launch, ""}, Row{"Show", "-show", Job::Kind::show, ""},
                    Row{"ShowInCapitals", "-SHOW", Job::Kind::launch, ""},
                    Row{"ShowWithABlank", "-show ", Job::Kind::launch, ""},
                    Row{"Uninstall", "-uninstall", Job::Kind::uninstall, ""},
                    Row{"UninstallWithAWord", "-uninstall now", Job::Kind::launch, ""},
                    Row{"NavigateWithPath", "-navigate stat/first_run", Job::Kind::navigate, "stat/first_run"},
                    Row{"NavigateAlone", "-navigate", Job::Kind::navigate, ""},
                    Row{"NavigateAndOneBlank", "-navigate ", Job::Kind::navigate, ""},
                    Row{"Help", "--help", Job::Kind::help, ""}, Row{"Version", "--version", Job::Kind::version, ""},
                    Row{"Unknown", "-minimised", Job::Kind::launch, ""}),
    [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

TEST(CommandLineOfTest, JoinsTheArgumentsWithSingleBlanks) {
    char program[] = "varnolt", navigate[] = "-navigate", path[] = "stat/ping";
    char* argv[] = {program, navigate, path, nullptr};
    EXPECT_EQ(commandLineOf(3, argv), "-navigate stat/ping");
    EXPECT_EQ(commandLineOf(1, argv), "");
}

} // namespace
} // namespace app
