#include "ui/ProblemReport.h"

#include "runtime/pruntime_error.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"
#include "ui/ChildProgram.h"

#include <QCoreApplication>
#include <QPointer>
#include <gmock/gmock.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace ui {
namespace {

using namespace std::chrono_literals;

template <class Predicate> bool eventually(Predicate predicate) {
    return testing_support::waitFor([&] {
        QCoreApplication::processEvents();
        return predicate();
    });
}

// A stand-in xdg-email on a PATH of its own that writes down its arguments, one a line, and ends with the
// given status; the real PATH comes back afterwards.
class ProblemReportTest : public testing::Test {
protected:
    void SetUp() override {
        std::ofstream(log) << "log\n";
        if (const char* path = std::getenv("PATH"))
            previousPath_ = path;
        setenv("PATH", bin.path().c_str(), 1);
    }
    void TearDown() override {
        if (previousPath_)
            setenv("PATH", previousPath_->c_str(), 1);
    }

    void installMailProgram(int status) const {
        const auto script = bin / "xdg-email";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << recorded.string() << "'\nexit "
                              << status << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    // Only the shell's own commands run here: the test's PATH holds nothing else.
    void installWaitingMailProgram(int status) const {
        const auto script = bin / "xdg-email";
        std::ofstream(script) << "#!/bin/sh\ni=0\nwhile [ $i -lt 300 ] && [ ! -e '" << release.string()
                              << "' ]; do i=$((i+1)); /bin/sleep 0.1; done\n: > '" << ended.string()
                              << "'\nexit " << status << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    [[nodiscard]] std::vector<std::string> recordedArguments() const {
        std::ifstream input(recorded);
        std::vector<std::string> lines;
        for (std::string line; std::getline(input, line);)
            lines.push_back(line);
        return lines;
    }
    // The error that send() raised or reported once the program ended; empty when there was none.
    [[nodiscard]] std::string sendError() const {
        QObject owner;
        std::string failure;
        try {
            ProblemReport(log).send(owner, [&failure](const std::string& error) { failure = error; });
        } catch (const runtime::pruntime_error& error) {
            return error.what();
        }
        EXPECT_TRUE(waitForEnd(owner));
        return failure;
    }
    // Whether the mail program that the owner follows has ended within the time.
    static bool waitForEnd(const QObject& owner) {
        QPointer<ChildProgram> program = owner.findChild<ChildProgram*>();
        if (!program)
            return false;
        bool ended = false;
        QObject::connect(program, &ChildProgram::ended, [&ended] { ended = true; });
        return eventually([&] { return ended; });
    }

    testing_support::temp_dir folder;
    testing_support::temp_dir bin;
    const std::filesystem::path log = folder / "varnolt.log";
    const std::filesystem::path recorded = folder / "arguments";
    const std::filesystem::path release = folder / "sent";
    const std::filesystem::path ended = folder / "ended";

private:
    std::optional<std::string> previousPath_;
};

TEST_F(ProblemReportTest, TheDraftCarriesTheLogsForTheSupportAddress) {
    const std::vector<std::string> head = {"--subject", "Varnolt problem report",
                                           "--body",    "Please, write additional info here...",
                                           "--attach",  log.string()};
    const struct {
        const char* name;
        bool previousLog;
        std::vector<std::string> tail;
    } rows[] = {
        {"with the previous log", true, {"--attach", log.string() + ".old", "support@varnolt.example"}},
        {"without a previous log", false, {"support@varnolt.example"}},
    };
    installMailProgram(0);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(folder / "varnolt.log.old");
        if (row.previousLog)
            std::ofstream(folder / "varnolt.log.old") << "older\n";
        std::filesystem::remove(recorded);
        EXPECT_EQ(sendError(), "");
        auto expected = head;
        expected.insert(expected.end(), row.tail.begin(), row.tail.end());
        EXPECT_EQ(recordedArguments(), expected);
    }
}

TEST_F(ProblemReportTest, AFailingOrMissingMailProgramRaisesItsReason) {
    const struct {
        const char* name;
        std::optional<int> status; // none: no xdg-email on the path
        const char* error;
    } rows[] = {
        {"failure status", 3, "xdg-email error 3"},
        {"no mail program", std::nullopt, "Can't run xdg-email: No such file or directory"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(bin / "xdg-email");
        if (row.status)
            installMailProgram(*row.status);
        EXPECT_EQ(sendError(), row.error);
    }
}

TEST_F(ProblemReportTest, APathWithShellCharactersReachesTheProgramAsItIs) {
    installMailProgram(0);
    const std::filesystem::path odd = folder / "it's $HOME; \"log\".log";
    std::ofstream(odd) << "log\n";
    QObject owner;
    ProblemReport(odd).send(owner, [](const std::string& error) { ADD_FAILURE() << error; });
    ASSERT_TRUE(waitForEnd(owner));
    EXPECT_THAT(recordedArguments(), testing::Contains(odd.string()));
}

// A mail program that keeps its draft open until the user sends it, at most half a minute.
TEST_F(ProblemReportTest, SendingReturnsWhileTheMailProgramStillRuns) {
    installWaitingMailProgram(4);
    QObject owner;
    std::string failure;
    ProblemReport(log).send(owner, [&failure](const std::string& error) { failure = error; });

    EXPECT_FALSE(std::filesystem::exists(ended)) << "send() waited for the mail program";
    std::ofstream(release) << "";
    ASSERT_TRUE(waitForEnd(owner));
    EXPECT_TRUE(std::filesystem::exists(ended));
    EXPECT_EQ(failure, "xdg-email error 4") << "its failure is still heard";
}

// Going before the program ends leaves it running: the user's draft stays open.
TEST_F(ProblemReportTest, TheMailProgramOutlivesItsOwner) {
    installWaitingMailProgram(0);
    {
        QObject owner;
        ProblemReport(log).send(owner, [](const std::string&) {});
    }
    std::ofstream(release) << "";
    EXPECT_TRUE(testing_support::waitFor([&] { return std::filesystem::exists(ended); }, 20s));
}

} // namespace
} // namespace ui
