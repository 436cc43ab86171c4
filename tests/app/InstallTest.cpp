#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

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

} // namespace
