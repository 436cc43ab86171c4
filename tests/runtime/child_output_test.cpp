#include "runtime/child_output.h"

#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

#include <gmock/gmock.h>

#include <fstream>
#include <string>

namespace {

using namespace std::chrono_literals;

struct child_case {
    const char* name;
    const char* script;
    std::optional<std::string> line;
};

void PrintTo(const child_case& row, std::ostream* out) {
    *out << row.name;
}

// A killed program whose parent went too waits as a zombie until someone reaps it: it runs no more.
bool running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const auto state = text.rfind(") ");
    return state != std::string::npos && text[state + 2] != 'Z';
}

class FirstLineOfTest : public testing::TestWithParam<child_case> {};

// Each program either stays on after its line or never ends on its own: only the limit or the line ends the
// wait, and the program goes with it.
TEST_P(FirstLineOfTest, EndsByTheLineOrTheLimitAndLeavesNothingRunning) {
    const child_case& row = GetParam();
    const testing_support::temp_dir folder;
    const std::string pidFile = (folder / "sleeper.pid").string();
    const std::string script = std::string(row.script) + "; sleep 60 & echo $! > " + pidFile + "; wait";
    const auto started = std::chrono::steady_clock::now();

    EXPECT_EQ(runtime::firstLineOf({"sh", "-c", script}, 500ms), row.line);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);

    pid_t sleeper = 0;
    if (std::ifstream(pidFile) >> sleeper) {
        EXPECT_TRUE(testing_support::waitFor([&] { return !running(sleeper); }))
            << "what the program started is gone too";
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, FirstLineOfTest,
                         testing::Values(child_case{"ALineAndThenMore", "echo firefox.desktop",
                                                    "firefox.desktop"},
                                         child_case{"Silent", "true", std::nullopt},
                                         child_case{"HalfALine", "printf firefox", std::nullopt},
                                         child_case{"WithoutEnd", "yes x | tr -d '\\n' &", std::nullopt}),
                         [](const testing::TestParamInfo<child_case>& info) { return info.param.name; });

TEST(FirstLineOfMissingTest, AProgramThatCannotStartGivesNothing) {
    EXPECT_EQ(runtime::firstLineOf({"/nonexistent/program"}, 500ms), std::nullopt);
    EXPECT_EQ(runtime::firstLineOf({}, 500ms), std::nullopt);
}

} // namespace
