#include "runtime/os_info.h"

#include "tests/support/scoped_environment.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// A stand-in xdg-settings first on PATH, and an applications folder with the browser's entry.
class DefaultBrowserTest : public testing::Test {
protected:
    DefaultBrowserTest() {
        std::filesystem::create_directories(folder_ / "applications");
        std::ofstream(folder_ / "applications/firefox.desktop")
            << "[Desktop Entry]\nName=Firefox\nExec=firefox %u\n[Desktop Action new]\nName=New window\n";
    }

    void answerWith(const std::string& script) {
        const std::filesystem::path program = folder_ / "xdg-settings";
        std::ofstream(program) << "#!/bin/sh\n" << script << "\n";
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }

    testing_support::temp_dir folder_;
    testing_support::scoped_environment path_{"PATH", folder_.path().string() + ":" + std::getenv("PATH")};
    testing_support::scoped_environment dataHome_{"XDG_DATA_HOME", folder_.path().string()};
};

TEST_F(DefaultBrowserTest, NamesTheEntryThatXdgSettingsGives) {
    answerWith("echo firefox.desktop");
    EXPECT_EQ(runtime::defaultBrowserApplication(), "Firefox");
    EXPECT_EQ(runtime::defaultBrowserCommand(), "firefox %u");
}

// xdg-settings asks the session bus which desktop runs; with a bus that never answers it hangs.
TEST_F(DefaultBrowserTest, AnXdgSettingsThatHangsGivesNoBrowserWithinSeconds) {
    answerWith("sleep 60");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(runtime::defaultBrowserApplication(), "");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

} // namespace
