#include "recording/Transcriber.h"

#include "core/TrayIndicator.h"
#include "recording/Transcript.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/spoken_call.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <regex>
#include <sched.h>
#include <sstream>
#include <sys/stat.h>

namespace recording {
namespace {

using testing_support::Side;
using testing_support::SpokenLine;

const std::filesystem::path speechModel = "/usr/share/pocketsphinx/model/en-us";
constexpr int32_t noLimit = 24 * 60 * 60;
constexpr const char* partner = "Bob <b> & Co";

const std::vector<SpokenLine>& conversation = testing_support::wellHeardConversation;

struct TranscriptLine {
    int64_t seconds;
    std::string speaker; // empty when unlabelled
    std::string text;
};

// Lines "[mm:ss] speaker: text" or "[mm:ss] text"; a line of any other form fails the test.
std::vector<TranscriptLine> parsed(const std::string& transcript) {
    static const std::regex form(R"(\[(\d\d):(\d\d)\] (?:([^:]+): )?([a-z' ]+))");
    std::vector<TranscriptLine> lines;
    std::istringstream input(transcript);
    for (std::string line; std::getline(input, line);) {
        std::smatch match;
        EXPECT_TRUE(std::regex_match(line, match, form)) << line;
        if (!match.empty())
            lines.push_back({std::stoll(match[1]) * 60 + std::stoll(match[2]), match[3], match[4]});
    }
    return lines;
}

// The share of the side's spoken words that its lines of the transcript hold.
double heardShare(const std::vector<TranscriptLine>& lines, const std::string& speaker,
                  std::optional<Side> side) {
    std::string heard;
    for (const TranscriptLine& line : lines)
        if (line.speaker == speaker)
            heard += line.text + " ";
    return testing_support::heardShare(heard, conversation, side);
}

std::string contentOf(const std::filesystem::path& file) {
    std::ifstream input(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(input), {}};
}

mode_t modeOf(const std::filesystem::path& file) {
    struct stat status {};
    EXPECT_EQ(::stat(file.c_str(), &status), 0) << file;
    return status.st_mode & 07777;
}

TranscriptOptions options(std::filesystem::path model = speechModel, int32_t limitSeconds = noLimit) {
    return {std::move(model), limitSeconds, partner};
}

bool neverStop() {
    return false;
}

// The spoken calls are made once: speaking and encoding them takes a while.
class TranscriptTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<testing_support::temp_dir>();
        testing_support::writeSpokenCall(monoCall(), testing_support::SpokenForm::MonoMp3, conversation);
        testing_support::writeSpokenCall(stereoCall(), testing_support::SpokenForm::StereoMp3, conversation);
    }
    static void TearDownTestSuite() { folder_.reset(); }

    static std::filesystem::path monoCall() { return *folder_ / "mono.mp3"; }
    static std::filesystem::path stereoCall() { return *folder_ / "stereo.mp3"; }

    static std::unique_ptr<testing_support::temp_dir> folder_;
};

std::unique_ptr<testing_support::temp_dir> TranscriptTest::folder_;

TEST_F(TranscriptTest, MostSpokenWordsOfAMonoCallAppearInUnlabelledLinesInTimeOrder) {
    const auto lines = parsed(transcribe(monoCall(), options(), neverStop));
    ASSERT_FALSE(lines.empty());
    EXPECT_GT(heardShare(lines, "", std::nullopt), 0.6);
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_LE(lines[i - 1].seconds, lines[i].seconds);
    // Each sentence follows a second's pause.
    EXPECT_LE(lines.front().seconds, 1);
    EXPECT_GE(lines.back().seconds, 6);
}

TEST_F(TranscriptTest, EachSideOfAStereoCallIsLabelledWithWhoSpoke) {
    const auto lines = parsed(transcribe(stereoCall(), options(), neverStop));
    ASSERT_FALSE(lines.empty());
    EXPECT_GT(heardShare(lines, "Me", Side::Me), 0.6);
    EXPECT_GT(heardShare(lines, partner, Side::Other), 0.6);
    std::vector<std::string> speakers;
    for (const TranscriptLine& line : lines)
        if (speakers.empty() || speakers.back() != line.speaker)
            speakers.push_back(line.speaker);
    EXPECT_THAT(speakers, testing::ElementsAre("Me", partner, "Me", partner, "Me", partner));
}

TEST_F(TranscriptTest, AFileLongerThanTheLimitIsRefusedWhileDecoding) {
    EXPECT_THROW((void)transcribe(monoCall(), options(speechModel, 3), neverStop), std::exception);
}

TEST_F(TranscriptTest, AStopRequestAbandonsTheTranscript) {
    EXPECT_THROW((void)transcribe(monoCall(), options(), [] { return true; }), std::exception);
}

bool pocketSphinxIsMapped() {
    std::ifstream maps("/proc/self/maps");
    const std::string text{std::istreambuf_iterator<char>(maps), {}};
    return text.find("libpocketsphinx") != std::string::npos;
}

// A program that never transcribes must not carry PocketSphinx and its numeric libraries. The check runs in
// a program of its own, which no earlier test has made transcribe.
TEST_F(TranscriptTest, PocketSphinxIsLoadedOnlyOnceACallIsTranscribed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool mappedBefore = pocketSphinxIsMapped();
            const bool transcribed = !transcribe(monoCall(), options(), neverStop).empty();
            std::_Exit(!mappedBefore && transcribed && pocketSphinxIsMapped() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(TranscriptOffsetTest, OffsetsShowMinutesAndSecondsAndHoursFromAnHourOn) {
    const struct {
        int64_t offsetMs;
        const char* text;
    } rows[] = {
        {0, "00:00"},       {12999, "00:12"},     {60000, "01:00"},
        {3599999, "59:59"}, {3600000, "1:00:00"}, {36061000, "10:01:01"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(offsetText(row.offsetMs), row.text) << row.offsetMs;
}

// The worker over calls of the spoken files, with the tray it reports to.
class TranscriberTest : public TranscriptTest {
protected:
    TranscriberTest() {
        indicator.setSkypeConnected(true);
        indicator.setMailConnected(true);
        (void)indicator.tick();
        indicator.setChangeListener([this] {
            std::scoped_lock lock(statusesLock);
            statuses.push_back(indicator.tooltip());
            (void)indicator.tick();
        });
    }
    ~TranscriberTest() override { indicator.setChangeListener({}); }

    // A call of copies of the files, so that the text files land in the test's own folder.
    core::CallRecordPtr callOf(const std::vector<std::filesystem::path>& files,
                               int32_t durationSeconds = 20) {
        auto call = core::newCallRecord(7);
        call->participants.add({"bob", partner, {}});
        call->durationSeconds = durationSeconds;
        for (const auto& file : files) {
            const auto copy = partFile(calls, call->recordingFiles.size(), ".mp3");
            if (!file.empty())
                std::filesystem::copy_file(file, copy);
            call->recordingFiles.push_back(file.empty() ? file : copy);
        }
        ++calls;
        return call;
    }

    // Where part `index` of call `number`, from 0 in the order made, was copied to.
    std::filesystem::path partFile(size_t number, size_t index, const char* extension) const {
        return folder / ("call" + std::to_string(number) + "-part" + std::to_string(index) + extension);
    }

    void waitUntilDone(const core::CallRecord& call) {
        ASSERT_TRUE(testing_support::waitFor([&] { return !call.transcribing; }, std::chrono::minutes(4)));
    }

    std::vector<std::string> statusesSeen() {
        std::scoped_lock lock(statusesLock);
        return statuses;
    }

    testing_support::temp_dir folder;
    size_t calls = 0;
    core::TrayIndicator indicator;
    std::mutex statusesLock;
    std::vector<std::string> statuses;
    // Ordinary scheduling, so that a machine busy with other tests still lets these finish.
    Transcriber transcriber{indicator, Transcriber::Scheduling::Ordinary};
};

TEST_F(TranscriberTest, EachPartGetsItsTranscriptInTheRecordAndInAPrivateTextFileWhileTheTrayShowsIt) {
    const auto call = callOf({stereoCall(), {}, monoCall()});
    transcriber.add(call, options());
    EXPECT_TRUE(call->transcribing);
    waitUntilDone(*call);

    ASSERT_EQ(call->transcripts.size(), 3u);
    EXPECT_THAT(call->transcripts[0], testing::HasSubstr("] Me: "));
    EXPECT_EQ(call->transcripts[1], "");
    EXPECT_THAT(call->transcripts[2], testing::Not(testing::HasSubstr("Me: ")));
    EXPECT_GT(heardShare(parsed(call->transcripts[2]), "", std::nullopt), 0.6);
    for (const size_t part : {0u, 2u}) {
        const auto text = partFile(0, part, ".txt");
        EXPECT_EQ(contentOf(text), call->transcripts[part]);
        EXPECT_EQ(modeOf(text), 0600u);
    }
    EXPECT_FALSE(std::filesystem::exists(partFile(0, 1, ".txt")));
    EXPECT_THAT(statusesSeen(),
                testing::ElementsAre("Varnolt\nStatus: Transcribing\u2026", "Varnolt\nStatus: Idle"));
}

TEST_F(TranscriberTest, APartThatCannotBeTranscribedIsLeftWithoutAndTheReasonLogged) {
    std::ofstream(folder / "noise.mp3") << "not an mp3 file at all";
    const struct {
        const char* name;
        std::filesystem::path file;
        std::filesystem::path model;
        const char* reason;
    } rows[] = {
        {"missing model", monoCall(), folder / "no-model", "no-model/en-us"},
        {"undecodable file", folder / "noise.mp3", speechModel, "noise.mp3"},
        {"missing file", folder / "gone.mp3", speechModel, "gone.mp3"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        testing_support::CapturedLog log;
        auto call = core::newCallRecord(3);
        call->durationSeconds = 20;
        call->recordingFiles = {row.file};
        transcriber.add(call, options(row.model));
        waitUntilDone(*call);
        EXPECT_THAT(call->transcripts, testing::ElementsAre(""));
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(row.file).replace_extension(".txt")));
        EXPECT_EQ(log.countMentioning(row.reason), 1);
    }
}

TEST_F(TranscriberTest, ACallLongerThanTheLimitIsNotTranscribed) {
    const struct {
        const char* name;
        int32_t durationSeconds; // as the recorder measured it; 0 when unknown
        int32_t limitSeconds;
    } rows[] = {
        {"measured call", 3601, 3600},
        {"unmeasured call with longer audio", 0, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto call = callOf({monoCall()}, row.durationSeconds);
        transcriber.add(call, options(speechModel, row.limitSeconds));
        waitUntilDone(*call);
        for (const std::string& transcript : call->transcripts)
            EXPECT_EQ(transcript, "");
        EXPECT_FALSE(std::filesystem::exists(partFile(calls - 1, 0, ".txt")));
    }
}

// The threads of this process in the idle scheduling class.
size_t idleThreads() {
    size_t count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        if (::sched_getscheduler(std::stoi(task.path().filename().string())) == SCHED_IDLE)
            ++count;
    return count;
}

TEST_F(TranscriberTest, TheWorkerRunsInTheIdleSchedulingClassUnlessToldOtherwise) {
    const auto call = callOf(std::vector<std::filesystem::path>(6, stereoCall()));
    transcriber.add(call, options());
    ASSERT_TRUE(testing_support::waitFor([&] { return indicator.state() == 6; }, std::chrono::seconds(30)));
    EXPECT_EQ(idleThreads(), 0u);
    transcriber.stop();

    // The worker keeps its class while it waits for the next call, so a call that fails at once serves.
    Transcriber idle(indicator);
    auto missing = core::newCallRecord(9);
    missing->recordingFiles = {folder / "gone.mp3"};
    idle.add(missing, options());
    ASSERT_TRUE(testing_support::waitFor([&] { return !missing->transcribing; }));
    EXPECT_EQ(idleThreads(), 1u);
    idle.stop();
}

TEST_F(TranscriberTest, AStopAbandonsTheCallInProgressAndClearsTheQueuedOnesWithoutTranscripts) {
    // Parts enough that the stop comes before the last of them.
    const auto running = callOf(std::vector<std::filesystem::path>(6, stereoCall()));
    const auto queued = callOf({monoCall()});
    transcriber.add(running, options());
    transcriber.add(queued, options());
    ASSERT_TRUE(testing_support::waitFor([&] { return indicator.state() == 6; }, std::chrono::seconds(30)));
    transcriber.stop();
    EXPECT_FALSE(running->transcribing);
    EXPECT_FALSE(queued->transcribing);
    EXPECT_EQ(running->transcripts.back(), "");
    EXPECT_TRUE(queued->transcripts.empty());
    EXPECT_EQ(indicator.state(), 5);
}

} // namespace
} // namespace recording
