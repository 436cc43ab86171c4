#include "app/LogFile.h"

#include "runtime/file_tracer.h"
#include "runtime/log.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace app {
namespace {

std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

class LogFileTest : public testing::Test {
protected:
    ~LogFileTest() override { runtime::file_tracer::instance().close(); }

    testing_support::temp_dir folder;
    const std::filesystem::path log = folder / "Varnolt/varnolt.log";
};

TEST_F(LogFileTest, AMissingFolderIsCreatedWithAPrivateLog) {
    LogFile file;
    EXPECT_EQ(file.open(log), log);
    runtime::logInfo("first line");
    EXPECT_NE(fileText(log).find("first line"), std::string::npos);
    struct stat status {};
    ASSERT_EQ(::stat(log.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(LogFileTest, ThePreviousLogBecomesTheOldOneReplacingAnOlderOne) {
    std::filesystem::create_directories(log.parent_path());
    writeFile(log, "previous run\n");
    writeFile(std::filesystem::path(log) += ".old", "older run\n");
    LogFile file;
    EXPECT_EQ(file.open(log), log);
    EXPECT_EQ(fileText(std::filesystem::path(log) += ".old"), "previous run\n");
    EXPECT_EQ(fileText(log).find("previous run"), std::string::npos);
}

TEST_F(LogFileTest, ALogHeldByARunningInstanceIsNeitherMovedNorTruncated) {
    LogFile running;
    running.open(log);
    runtime::logInfo("running instance");
    LogFile second;
    const std::filesystem::path used = second.open(log);
    runtime::logInfo("second start");
    EXPECT_EQ(used, std::filesystem::path(log) += "~");
    EXPECT_NE(fileText(log).find("running instance"), std::string::npos);
    EXPECT_EQ(fileText(log).find("second start"), std::string::npos);
    EXPECT_NE(fileText(used).find("second start"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(log) += ".old"));
}

} // namespace
} // namespace app
