/*
 * Checks that a relative folder given to the demo system reaches the settings file as an absolute
 * path. The test moves the process into a temporary folder, builds the system there and compares
 * the stored value with the path it expects below that folder. The working folder is shared by the
 * whole process, so it is put back at the end.
 */
#include "tests/system/DemoSystem.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A value of the settings file as written, read without the program's parser.
std::string settingsLine(const std::filesystem::path& file, const std::string& key) {
    std::ifstream input(file);
    // The first matching line wins, whatever section it stands in. A missing file or key gives an
    // empty string, which the test's check for an absolute path then rejects.
    for (std::string line; std::getline(input, line);)
        if (line.starts_with(key + "="))
            return line.substr(key.size() + 1);
    return {};
}

TEST(DemoSystemTest, ARelativeFolderReachesTheSettingsAsAnAbsolutePath) {
    testing_support::temp_dir base;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(base.path());
    {
        // The inner block ends the system's life while the process still stands in the temporary
        // folder, before the working folder changes back.
        demo::demo_options options;
        options.privateDisplay = true;
        options.folder = "demo";
        demo::DemoSystem system(options);
        const std::filesystem::path callFolder = settingsLine(system.settingsFile(), "call_folder");
        EXPECT_TRUE(callFolder.is_absolute()) << callFolder;
        EXPECT_EQ(callFolder, std::filesystem::path(base.path()) / "demo/calls");
    }
    std::filesystem::current_path(previous);
}

} // namespace
