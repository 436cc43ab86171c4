#include "core/IniProperties.h"

#include "core/NetworkKey.h"
#include "runtime/time.h"

#include "tests/support/fault_injection.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace core {
namespace {

constexpr int64_t base = 1700000000;

// Every key the saving process writes, with the pattern its value always has.
struct written_key {
    const char* section;
    const char* key;
    const char* pattern;
};

const std::vector<written_key> writtenKeys = {
    {"ADVANCED", "forwards", R"(\d+@example\.com)"},
    {"ADVANCED", "chat_save_period", R"([0-4])"},
    {"CALL_HISTORY", "bookmark", R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d.*)"},
    {"CALL_HISTORY", "call_folder", R"(/calls/\d+)"},
    {"PROFILES 5", "carol", R"(\d+)"},
    {"VIEWER", "width", R"(\d+)"},
    {"CONFIGURATION", "configured", R"(true|false)"},
};

// Python's configparser, strict about repeated sections and keys, reads the file and checks each key.
constexpr const char* checkerScript = R"(
import configparser, re, sys
parser = configparser.RawConfigParser(strict=True, interpolation=None)
parser.optionxform = str
parser.read(sys.argv[1], encoding='utf-8')
arguments = sys.argv[2:]
for at in range(0, len(arguments), 3):
    section, key, pattern = arguments[at:at + 3]
    value = parser.get(section, key, fallback=None)
    if value is None or not re.fullmatch(pattern, value):
        print('[%s] %s is %r' % (section, key, value))
        sys.exit(1)
)";

// Saves the settings over and over, one round of every key after the other, and writes a byte to the
// progress pipe after each round; it runs until it is killed.
[[noreturn]] void saveForever(const std::filesystem::path& path, int progress) {
    IniProperties properties(skypeNetworkKey, path.string(), runtime::protection_key{"testkey1"});
    for (uint32_t round = 0;; ++round) {
        properties.setForwards(std::to_string(round) + "@example.com");
        properties.setChatSavePeriod(static_cast<int32_t>(round % 5));
        properties.setCallBookmark(runtime::time(base + round, 0));
        properties.setCallFolder("/calls/" + std::to_string(round));
        properties.setProfileCrc("carol", skypeNetworkKey, round * 2654435761u);
        properties.setViewerPos({10, 20, 640 + round, 480});
        properties.setConfigured(round % 2 == 0);
        if (::write(progress, "r", 1) != 1)
            ::_exit(1);
    }
}

// Lets the saving process run the given number of rounds and a little more, then kills it.
void killWhileSaving(const std::filesystem::path& path, int rounds, std::chrono::microseconds extra) {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t saver = ::fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
        ::close(pipe[0]);
        saveForever(path, pipe[1]);
    }
    ::close(pipe[1]);
    char byte = 0;
    for (int round = 0; round < rounds; ++round)
        ASSERT_EQ(::read(pipe[0], &byte, 1), 1) << "the saving process ended by itself";
    // Busy, not asleep: the kill lands at an arbitrary point of the next round's saves.
    const auto until = std::chrono::steady_clock::now() + extra;
    while (std::chrono::steady_clock::now() < until) {
    }
    ::kill(saver, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(saver, &status, 0), saver);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ::close(pipe[0]);
}

void expectSoundAfterKills(int kills, uint32_t seed) {
    testing_support::fault_points points(seed);
    SCOPED_TRACE(points.name());
    std::vector<std::string> check{"/usr/bin/python3", "-c", checkerScript, ""};
    for (const auto& key : writtenKeys)
        check.insert(check.end(), {key.section, key.key, key.pattern});
    for (int kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        testing_support::temp_dir folder;
        check[3] = (folder / "varnolt.ini").string();
        killWhileSaving(folder / "varnolt.ini", points.between(1, 4),
                        std::chrono::microseconds(points.between(0, 3000)));
        if (testing::Test::HasFatalFailure())
            return;
        const auto checked = testing_support::runProcess(check);
        ASSERT_EQ(checked.exitCode, 0) << checked.output;
    }
}

TEST(IniPropertiesKillTest, TheFileParsesWithAllKeysAfterEachKillDuringSaves) {
    expectSoundAfterKills(15, 1);
}

TEST(IniPropertiesKillTest, TheFileParsesWithAllKeysAfterEachOfManyKillsDuringSaves) {
    if (!testing_support::longFaultsWanted())
        GTEST_SKIP() << testing_support::longFaultsSkipped;
    expectSoundAfterKills(500, 2);
}

} // namespace
} // namespace core
