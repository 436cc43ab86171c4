#include "ui/ProblemReport.h"

#include "runtime/pruntime_error.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace ui {
namespace {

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
    [[nodiscard]] std::vector<std::string> recordedArguments() const {
        std::ifstream input(recorded);
        std::vector<std::string> lines;
        for (std::string line; std::getline(input, line);)
            lines.push_back(line);
        return lines;
    }
    // The error that send() raised; empty when it returned.
    [[nodiscard]] std::string sendError() const {
        try {
            ProblemReport(log).send();
        } catch (const runtime::pruntime_error& error) {
            return error.what();
        }
        return {};
    }

    testing_support::temp_dir folder;
    testing_support::temp_dir bin;
    const std::filesystem::path log = folder / "varnolt.log";
    const std::filesystem::path recorded = folder / "arguments";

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
    ProblemReport(odd).send();
    EXPECT_THAT(recordedArguments(), testing::Contains(odd.string()));
}

} // namespace
} // namespace ui
