#include "runtime/file_tracer.h"
#include "runtime/log.h"

#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace runtime {
namespace {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream input(path);
    std::stringstream content;
    content << input.rdbuf();
    return content.str();
}

void write(file_tracer& tracer, log_level level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void write(file_tracer& tracer, log_level level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    tracer.write(level, format, args);
    va_end(args);
}

class TracerTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tracer.open(logPath)); }
    [[nodiscard]] std::string logged() const { return readFile(logPath); }

    testing_support::temp_dir folder;
    std::filesystem::path logPath = folder / "logs/deeper/varnolt.log";
    file_tracer tracer;
};

TEST_F(TracerTest, LineCarriesStampThreadLevelContextsAndMessage) {
    tracer.pushContext("[core] ");
    tracer.pushContext("[sync] ");
    testing::internal::CaptureStdout();
    write(tracer, log_level::notice, "%s core started, %d chats", "Varnolt", 3);
    const std::string printed = testing::internal::GetCapturedStdout();
    tracer.popContext();
    tracer.popContext();

    const std::regex layout(R"([A-Z][a-z]{2} \d{2} \d{2}:\d{2}:\d{2}:\d{3} +(\d+) \[N\] )"
                            R"(\[core\] \[sync\] Varnolt core started, 3 chats\n)");
    std::smatch match;
    const std::string line = logged();
    ASSERT_TRUE(std::regex_match(line, match, layout)) << line;
    EXPECT_EQ(std::stoul(match[1]), static_cast<unsigned long>(::gettid()));
    EXPECT_EQ(printed, line);
}

TEST_F(TracerTest, FlagsChooseTheLinePrefix) {
    const auto id = std::to_string(::gettid());
    const struct {
        unsigned flags;
        std::string expected;
    } rows[] = {
        {0, "[ctx] hello\n"},
        {tracer::levelLetter, "[W] [ctx] hello\n"},
        {tracer::threadId, std::string(id.size() < 5 ? 5 - id.size() : 0, ' ') + id + " [ctx] hello\n"},
    };
    tracer.pushContext("[ctx] ");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.flags);
        tracer.lineFormat().setFlags(row.flags);
        ASSERT_TRUE(tracer.open(logPath));
        testing::internal::CaptureStdout();
        write(tracer, log_level::warning, "hello");
        (void)testing::internal::GetCapturedStdout();
        EXPECT_EQ(logged(), row.expected);
    }
    tracer.popContext();
}

TEST_F(TracerTest, LevelsBelowEitherMinimumAreDropped) {
    tracer.lineFormat().setFlags(tracer::levelLetter);
    tracer.lineFormat().setMinimumLevel(log_level::notice);
    testing::internal::CaptureStdout();
    write(tracer, log_level::info, "quiet");
    write(tracer, log_level::notice, "loud");
    tracer.setMinimumLevel(log_level::error);
    write(tracer, log_level::warning, "quiet again");
    write(tracer, log_level::highest, "top");
    (void)testing::internal::GetCapturedStdout();
    EXPECT_EQ(logged(), "[N] loud\n[Z] top\n");
}

TEST_F(TracerTest, ContextsBelongToTheirThread) {
    tracer.lineFormat().setFlags(0);
    tracer.popContext(); // nothing pushed yet: no effect
    tracer.pushContext("[main] ");
    testing::internal::CaptureStdout();
    std::thread other([&] {
        tracer.pushContext("[other] ");
        write(tracer, log_level::info, "from other");
        tracer.popContext();
        write(tracer, log_level::info, "other bare");
    });
    other.join();
    write(tracer, log_level::info, "from main");
    tracer.popContext();
    write(tracer, log_level::info, "main bare");
    (void)testing::internal::GetCapturedStdout();
    EXPECT_EQ(logged(), "[other] from other\nother bare\n[main] from main\nmain bare\n");
}

TEST_F(TracerTest, OpenTruncatesAndKeepsTheFilePrivate) {
    testing::internal::CaptureStdout();
    write(tracer, log_level::info, "old run");
    ASSERT_TRUE(tracer.open(logPath));
    (void)testing::internal::GetCapturedStdout();
    EXPECT_EQ(logged(), "");
    struct stat status {};
    ASSERT_EQ(::stat(logPath.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(tracer.path(), logPath);
}

TEST_F(TracerTest, AFailedOpenKeepsLoggingToStandardOutput) {
    EXPECT_FALSE(tracer.open(folder.path())); // a folder cannot be opened as the log
    tracer.lineFormat().setFlags(0);
    testing::internal::CaptureStdout();
    write(tracer, log_level::error, "still visible");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "still visible\n");
}

TEST_F(TracerTest, TheFacadeCanBeRebound) {
    tracer.lineFormat().setFlags(tracer::levelLetter);
    log_facade& facade = log_facade::instance();
    facade.bind(tracer);
    testing::internal::CaptureStdout();
    {
        log_context scope("[imap] ");
        logDebug("d%d", 0);
        logInfo("i");
        logNotice("n");
        logWarning("w");
        logError("e");
    }
    logInfo("after");
    (void)testing::internal::GetCapturedStdout();
    facade.bind(file_tracer::instance());
    EXPECT_EQ(logged(), "[D] [imap] d0\n[I] [imap] i\n[N] [imap] n\n[W] [imap] w\n[E] [imap] e\n[I] after\n");
}

} // namespace
} // namespace runtime
