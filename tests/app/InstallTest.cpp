#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(InstallTest, PutsTheProgramItsMenuEntryIconAndAutostartExampleUnderThePrefix) {
    testing_support::temp_dir prefix;

    const auto installed = testing_support::runProcess(
        {CMAKE_COMMAND, "--install", VARNOLT_BUILD_DIR, "--prefix", prefix.path()});
    ASSERT_EQ(installed.exitCode, 0) << installed.output;

    const auto program = prefix / "bin/varnolt";
    ASSERT_TRUE(std::filesystem::exists(program));
    EXPECT_NE(std::filesystem::status(program).permissions() & std::filesystem::perms::owner_exec,
              std::filesystem::perms::none);
    const std::string entry = fileText(prefix / "share/applications/varnolt.desktop");
    EXPECT_NE(entry.find("Exec=varnolt\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Icon=varnolt\n"), std::string::npos) << entry;
    EXPECT_NE(fileText(prefix / "share/icons/hicolor/scalable/apps/varnolt.svg").find("<svg"),
              std::string::npos);
    EXPECT_EQ(fileText(prefix / "share/varnolt/icon24.png").substr(0, 8), "\x89PNG\r\n\x1a\n")
        << "the Skype menu icon, where the program looks for it";
    EXPECT_NE(fileText(prefix / "share/doc/varnolt/examples/autostart/varnolt-autostart.desktop")
                  .find("Exec=varnolt"),
              std::string::npos);

    const auto version = testing_support::runProcess({program.string(), "--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, "Varnolt 2.4.3\n");
}

// The switches and their texts, in order, as "--help" lists them: "  -navigate PATH   load ...".
std::vector<std::string> switchesOfHelp(const std::string& help) {
    std::vector<std::string> switches;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("  -"))
            continue;
        const size_t gap = line.find("  ", 2);
        const size_t text = line.find_first_not_of(' ', gap);
        switches.push_back(line.substr(2, gap - 2) + ": " + line.substr(text));
    }
    return switches;
}

// The same from the manual page's OPTIONS section, read as man would print it: each ".TP" item is a
// ".B" or ".BI" line with the switch (roff's "\-" a hyphen, ".BI" arguments in quotes) and its text.
std::vector<std::string> switchesOfManualPage(const std::string& page) {
    std::vector<std::string> switches;
    std::istringstream lines(page);
    bool inOptions = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(".SH"))
            inOptions = line == ".SH OPTIONS";
        if (!inOptions || line != ".TP")
            continue;
        std::string name, text;
        std::getline(lines, name);
        std::getline(lines, text);
        name = name.substr(name.find(' ') + 1);
        std::erase(name, '\\');
        std::erase(name, '"');
        for (size_t doubled; (doubled = name.find("  ")) != std::string::npos;)
            name.erase(doubled, 1);
        switches.push_back(name + ": " + text);
    }
    return switches;
}

TEST(InstallTest, TheManualPageListsTheSwitchesOfHelp) {
    testing_support::temp_dir prefix;
    const auto installed = testing_support::runProcess(
        {CMAKE_COMMAND, "--install", VARNOLT_BUILD_DIR, "--prefix", prefix.path()});
    ASSERT_EQ(installed.exitCode, 0) << installed.output;

    const auto page =
        testing_support::runProcess({"gzip", "-dc", (prefix / "share/man/man1/varnolt.1.gz").string()});
    ASSERT_EQ(page.exitCode, 0);
    const auto help = testing_support::runProcess({(prefix / "bin/varnolt").string(), "--help"});
    ASSERT_EQ(help.exitCode, 0);
    const auto switches = switchesOfHelp(help.output);
    EXPECT_GE(switches.size(), 5u) << help.output;
    EXPECT_EQ(switchesOfManualPage(page.output), switches);
}

// The package as scripts/package makes it, from this build: what Debian's own checks say of it.
class PackageTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<testing_support::temp_dir>();
        const auto cpack = std::filesystem::path(CMAKE_COMMAND).parent_path() / "cpack";
        const auto made = testing_support::runProcess({cpack.string(), "--config",
                                                       std::string(VARNOLT_BUILD_DIR) + "/CPackConfig.cmake",
                                                       "-B", (*folder_ / "out").string()});
        ASSERT_EQ(made.exitCode, 0) << made.output;
        for (const auto& entry : std::filesystem::directory_iterator(*folder_ / "out")) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("varnolt_") && name.ends_with(".deb"))
                package_ = entry.path();
            if (name.starts_with("varnolt-dbgsym_") && name.ends_with(".ddeb"))
                symbols_ = entry.path();
        }
        ASSERT_FALSE(package_.empty()) << made.output;
        const auto unpacked =
            testing_support::runProcess({"dpkg-deb", "-x", package_.string(), contents().string()});
        ASSERT_EQ(unpacked.exitCode, 0);
    }
    static void TearDownTestSuite() { folder_.reset(); }

    static std::filesystem::path contents() { return *folder_ / "contents"; }

    static inline std::unique_ptr<testing_support::temp_dir> folder_;
    static inline std::filesystem::path package_;
    static inline std::filesystem::path symbols_;
};

TEST_F(PackageTest, LintianFindsNoErrorOrWarning) {
    ASSERT_FALSE(package_.empty());
    const auto checked = testing_support::runProcess(
        {"lintian", "--fail-on", "error,warning", "--no-tag-display-limit", package_.string()});
    EXPECT_EQ(checked.exitCode, 0) << checked.output;
    EXPECT_EQ(checked.output, "");
}

TEST_F(PackageTest, TheDebugSymbolsComeInTheirOwnPackage) {
    ASSERT_FALSE(symbols_.empty());
    const auto listed = testing_support::runProcess({"dpkg-deb", "-c", symbols_.string()});
    ASSERT_EQ(listed.exitCode, 0);
    EXPECT_NE(listed.output.find("./usr/lib/debug/.build-id/"), std::string::npos) << listed.output;
    const auto file = testing_support::runProcess({"file", "-b", (contents() / "usr/bin/varnolt").string()});
    EXPECT_NE(file.output.find(", stripped"), std::string::npos) << file.output;
}

TEST_F(PackageTest, SoftwareCentresAndMenusAcceptItsMetadata) {
    ASSERT_FALSE(package_.empty());
    const auto metainfo = contents() / "usr/share/metainfo/org.varnolt.Varnolt.metainfo.xml";
    const auto validated =
        testing_support::runProcess({"appstreamcli", "validate", "--no-net", metainfo.string()});
    EXPECT_EQ(validated.exitCode, 0) << validated.output;
    EXPECT_NE(fileText(metainfo).find("tray-menu.png</image>"), std::string::npos);
    for (const char* entry : {"usr/share/applications/varnolt.desktop",
                              "usr/share/doc/varnolt/examples/autostart/varnolt-autostart.desktop"}) {
        SCOPED_TRACE(entry);
        const auto checked =
            testing_support::runProcess({"desktop-file-validate", (contents() / entry).string()});
        EXPECT_EQ(checked.exitCode, 0) << checked.output;
        EXPECT_EQ(checked.output, "");
    }
}

} // namespace
