#include "skype/RecordRules.h"

#include "skype/SkypeProperties.h"
#include "tests/support/python_helpers.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace skype {
namespace {

// Python's own INI parser reads the rules as "handle<TAB>rule" lines, the keys URL-decoded.
constexpr const char* ruleReader = R"(import configparser, sys, urllib.parse
parser = configparser.ConfigParser(delimiters=("=",), interpolation=None, strict=False)
parser.optionxform = str
parser.read(sys.argv[1], encoding="utf-8")
if parser.has_section("RECORD_RULES"):
    for key, value in parser.items("RECORD_RULES"):
        print(urllib.parse.unquote(key) + "\t" + value)
)";

[[nodiscard]] std::map<std::string, std::string> rulesOnDisk(const std::filesystem::path& path) {
    const auto read = testing_support::runProcess({testing_support::debianPython, "-c", ruleReader, path});
    EXPECT_EQ(read.exitCode, 0);
    std::map<std::string, std::string> rules;
    std::istringstream lines(read.output);
    for (std::string line; std::getline(lines, line);)
        rules[line.substr(0, line.find('\t'))] = line.substr(line.find('\t') + 1);
    return rules;
}

class RecordRulesTest : public testing::Test {
protected:
    testing_support::temp_dir folder;
    const std::filesystem::path path = folder / "varnolt.ini";
};

// Skype handles come from many networks; whatever they hold, each is its own key and reads back as written.
TEST_F(RecordRulesTest, AnyHandleRoundTripsThroughTheFile) {
    const std::map<std::string, RecordRule> written = {
        {"bob", RecordRule::Always},      {"live:.cid.1234abcd", RecordRule::Never},
        {"+4930123456", RecordRule::Ask}, {"anna=[x];#1", RecordRule::Never},
        {" padded ", RecordRule::Always}, {"[RECORD_RULES]", RecordRule::Ask},
        {"100%25", RecordRule::Always},   {"J\xc3\xbcrgen M\xc3\xbcller", RecordRule::Never},
        {"#hash", RecordRule::Ask},
    };
    {
        SkypeProperties settings(path.string());
        for (const auto& [handle, rule] : written)
            settings.setRecordRule(handle, rule);
    }
    std::map<std::string, std::string> expected;
    for (const auto& [handle, rule] : written)
        expected[handle] = recordRuleText(rule);
    EXPECT_EQ(rulesOnDisk(path), expected) << "written at once, one key per handle";

    SkypeProperties reread(path.string());
    EXPECT_EQ(reread.getRecordRules(), written);
    for (const auto& [handle, rule] : written)
        EXPECT_EQ(reread.getRecordRule(handle), rule) << handle;
}

TEST_F(RecordRulesTest, ARemovedRuleLeavesTheFileAndOthersStay) {
    SkypeProperties settings(path.string());
    settings.setRecordRule("bob", RecordRule::Always);
    settings.setRecordRule("carol", RecordRule::Never);
    settings.setRecordRule("bob", RecordRule::Ask);
    settings.setRecordRule("carol", std::nullopt);
    EXPECT_EQ(rulesOnDisk(path), (std::map<std::string, std::string>{{"bob", "ask"}}));
    EXPECT_EQ(settings.getRecordRule("carol"), std::nullopt);
    EXPECT_EQ(settings.getRecordRules(), (std::map<std::string, RecordRule>{{"bob", RecordRule::Ask}}));
}

// A file edited by hand: unknown values are no rule, and an unencoded key still names its handle.
TEST_F(RecordRulesTest, StoredValuesThatAreNoRuleReadAsNone) {
    std::ofstream(path) << "[RECORD_RULES]\nbob=always\ncarol=Always\ndave=sometimes\nerin=\n"
                           "live%3Afrank=never\ngrace%zz=ask\n";
    SkypeProperties settings(path.string());
    EXPECT_EQ(settings.getRecordRules(), (std::map<std::string, RecordRule>{{"bob", RecordRule::Always},
                                                                            {"live:frank", RecordRule::Never},
                                                                            {"grace%zz", RecordRule::Ask}}));
    for (const char* none : {"carol", "dave", "erin", "nobody"})
        EXPECT_EQ(settings.getRecordRule(none), std::nullopt) << none;
}

TEST_F(RecordRulesTest, TheStrictestRuleOfTheCallAndTheModeDecide) {
    std::ofstream(path) << "[RECORD_RULES]\nalways=always\nask=ask\nnever=never\n";
    SkypeProperties settings(path.string());
    using Mode = core::RecordingMode;
    using Step = RecordingStep;
    const struct {
        std::vector<std::string> partners;
        Step whenAuto, whenConfirm, whenManual;
    } rows[] = {
        {{"nobody"}, Step::Record, Step::Ask, Step::Nothing},
        {{"always"}, Step::Record, Step::Record, Step::Record},
        {{"ask"}, Step::Ask, Step::Ask, Step::Ask},
        {{"never"}, Step::Nothing, Step::Nothing, Step::Nothing},
        {{"always", "ask"}, Step::Ask, Step::Ask, Step::Ask},
        {{"ask", "never", "always"}, Step::Nothing, Step::Nothing, Step::Nothing},
        {{"nobody", "always"}, Step::Record, Step::Record, Step::Record},
        {{}, Step::Record, Step::Ask, Step::Nothing},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.partners));
        const auto rule = ruleOfCall(settings, row.partners);
        EXPECT_EQ(recordingStep(rule, Mode::Auto), row.whenAuto);
        EXPECT_EQ(recordingStep(rule, Mode::Confirm), row.whenConfirm);
        EXPECT_EQ(recordingStep(rule, Mode::Manual), row.whenManual);
    }
}

} // namespace
} // namespace skype
