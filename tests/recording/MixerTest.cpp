#include "recording/Mixer.h"

#include "runtime/file_tracer.h"
#include "runtime/pruntime_error.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

namespace recording {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

// Keeps every block the mixer sends, so tests see the exact samples.
struct CapturedAudio {
    std::vector<std::vector<int16_t>> blocks;
    bool closed = false;
    bool failEncoding = false;
};

class CapturingSink final : public AudioSink {
public:
    CapturingSink(CapturedAudio& audio, std::filesystem::path file)
        : audio_(audio), files_{std::move(file)} {}
    void encode(std::span<const int16_t> samples) override {
        if (audio_.failEncoding)
            throw runtime::pruntime_error("cannot write mp3 output");
        audio_.blocks.emplace_back(samples.begin(), samples.end());
    }
    void close() override { audio_.closed = true; }
    const std::vector<std::filesystem::path>& files() const override { return files_; }

private:
    CapturedAudio& audio_;
    std::vector<std::filesystem::path> files_;
};

class MixerTest : public testing::Test {
protected:
    MixerTest()
        : mixer([this](const std::filesystem::path& file, int32_t, int32_t,
                       bool) { return std::make_unique<CapturingSink>(audio, file); },
                [this] { return now; }) {
        logFile.lineFormat().setFlags(0);
        EXPECT_TRUE(logFile.open(logFolder / "mixer.log"));
        runtime::log_facade::instance().bind(logFile);
    }
    ~MixerTest() override { runtime::log_facade::instance().bind(runtime::file_tracer::instance()); }

    void deliver(int32_t channel, const std::vector<int16_t>& samples) {
        mixer.mix(channel, reinterpret_cast<const uint8_t*>(samples.data()), samples.size() * 2);
    }
    void advance(int milliseconds) { now += std::chrono::milliseconds(milliseconds); }
    [[nodiscard]] std::string log() const {
        std::ifstream input(logFolder / "mixer.log");
        std::stringstream text;
        text << input.rdbuf();
        return text.str();
    }

    CapturedAudio audio;
    Mixer::clock::time_point now{};
    Mixer mixer;
    testing_support::temp_dir logFolder;
    runtime::file_tracer logFile;
};

std::vector<int16_t> constant(size_t count, int16_t value) {
    return std::vector<int16_t>(count, value);
}

TEST_F(MixerTest, NothingIsMixedBeforeStartOrAfterStop) {
    deliver(0, constant(10, 1));
    deliver(1, constant(10, 1));
    mixer.start("call.mp3", 1, 0);
    mixer.stop();
    deliver(0, constant(10, 1));
    deliver(1, constant(10, 1));
    EXPECT_TRUE(audio.blocks.empty());
    EXPECT_TRUE(audio.closed);
    EXPECT_THAT(mixer.files(), ElementsAre("call.mp3"));
}

TEST_F(MixerTest, ShorterPieceMixesAndTheRestWaitsForThePartner) {
    mixer.start("call.mp3", 1, 0);
    deliver(0, constant(400, 100));
    EXPECT_TRUE(audio.blocks.empty()); // one channel alone is only queued
    deliver(1, constant(800, 10));
    ASSERT_EQ(audio.blocks.size(), 1u);
    EXPECT_EQ(audio.blocks[0], constant(400, 110));
    deliver(0, constant(400, 1000));
    ASSERT_EQ(audio.blocks.size(), 2u);
    EXPECT_EQ(audio.blocks[1], constant(400, 1010));
}

TEST_F(MixerTest, LongQueuedPieceKeepsItsUnmixedTail) {
    mixer.start("call.mp3", 1, 0);
    deliver(1, constant(800, 5));
    deliver(0, constant(300, 1));
    deliver(0, constant(500, 2));
    EXPECT_THAT(audio.blocks, ElementsAre(constant(300, 6), constant(500, 7)));
}

TEST_F(MixerTest, LoudBlocksShiftDownAsAWholeAndQuietBlocksStayPlain) {
    const struct {
        const char* name;
        std::vector<int16_t> a, b, expected;
    } rows[] = {
        {"plain sum", {1000, -2000, 3}, {500, -500, 4}, {1500, -2500, 7}},
        {"peak 40000 shifts by 7233", {20000, 10000, -5000}, {20000, 0, 0}, {32767, 2767, -12233}},
        {"exactly full scale", {16384, 0}, {16383, 0}, {32767, 0}},
        {"deep negative sums saturate", {-20000, -30000}, {-20000, 1000}, {-32768, -29000}},
        {"shifted negatives saturate too", {30000, -30000}, {30000, -30000}, {32767, -32768}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<int16_t> block(row.a.size());
        Mixer::mixBlock(row.a, row.b, block);
        EXPECT_EQ(block, row.expected);
    }
}

// Pairs sit side by side unsummed; audio of one channel alone keeps its side, the other one silent.
TEST_F(MixerTest, StereoPutsTheMicrophoneLeftAndTheOtherSideRight) {
    mixer.start("call.mp3", 1, 0, true);
    deliver(1, {30000, -5}); // t = 0
    advance(150);
    deliver(1, {7});
    deliver(0, {30000, 2, 3}); // the output's first piece is stale by now
    mixer.stop();
    EXPECT_THAT(audio.blocks,
                ElementsAre(ElementsAre(0, 30000, 0, -5), ElementsAre(30000, 7), ElementsAre(2, 0, 3, 0)));
}

TEST_F(MixerTest, StalePiecesOfALaggingPartnerGoOutUnmixed) {
    mixer.start("call.mp3", 1, 0);
    deliver(0, constant(10, 1)); // t = 0
    advance(50);
    deliver(0, constant(10, 2)); // t = 50
    advance(200);
    deliver(0, constant(10, 3)); // t = 250
    advance(50);
    deliver(1, constant(10, 100)); // t = 300: the first two are older than 100 ms
    EXPECT_THAT(audio.blocks, ElementsAre(constant(10, 1), constant(10, 2), constant(10, 103)));
    EXPECT_EQ(log(), "Mixer::start()\n"
                     "Mixer::mix(): unsync detected, queue size = 3\n"
                     "Mixer::mix(): unsync detected, queue size = 2\n");
}

TEST_F(MixerTest, RecentQueuedPiecesAreMixedInOrder) {
    mixer.start("call.mp3", 1, 0);
    deliver(0, constant(10, 1));
    advance(40);
    deliver(0, constant(10, 2));
    advance(40);
    deliver(1, constant(20, 10));
    EXPECT_THAT(audio.blocks, ElementsAre(constant(10, 11), constant(10, 12)));
}

TEST_F(MixerTest, OddBytesJoinTheNextReadOfTheSameChannel) {
    mixer.start("call.mp3", 1, 0);
    const std::vector<uint8_t> mic = {0x01, 0x00, 0x02}; // sample 1, then half of sample 0x0302
    mixer.mix(0, mic.data(), mic.size());
    const std::vector<uint8_t> micRest = {0x03};
    mixer.mix(0, micRest.data(), micRest.size());
    const std::vector<uint8_t> output = {0x10, 0x00, 0x20, 0x00};
    mixer.mix(1, output.data(), output.size());
    EXPECT_THAT(audio.blocks, ElementsAre(ElementsAre(0x11), ElementsAre(0x0322)));
}

TEST_F(MixerTest, ASampleSplitAcrossTheStartStaysWhole) {
    const std::vector<uint8_t> beforeStart = {0x01, 0x00, 0x02}; // dropped, but its last byte begins a sample
    mixer.mix(0, beforeStart.data(), beforeStart.size());
    mixer.start("call.mp3", 1, 0);
    const std::vector<uint8_t> mic = {0x03, 0x04, 0x00};
    mixer.mix(0, mic.data(), mic.size());
    const std::vector<uint8_t> output = {0x10, 0x00, 0x20, 0x00};
    mixer.mix(1, output.data(), output.size());
    EXPECT_THAT(audio.blocks, ElementsAre(ElementsAre(0x0312, 0x0024)));
}

TEST_F(MixerTest, AStalledPartnerDoesNotLetTheQueueGrowWithoutBound) {
    mixer.start("call.mp3", 1, 0);
    const size_t piece = 800;
    const size_t pieces = Mixer::maximumQueuedSamples / piece + 20;
    for (size_t i = 0; i < pieces; ++i)
        deliver(0, constant(piece, static_cast<int16_t>(i % 100)));
    ASSERT_EQ(audio.blocks.size(), 20u); // the oldest went out unmixed, in order
    EXPECT_EQ(audio.blocks.front(), constant(piece, 0));
    EXPECT_EQ(audio.blocks.back(), constant(piece, 19));
}

TEST_F(MixerTest, AudioStillQueuedOnOneChannelIsWrittenUnmixedAtStop) {
    mixer.start("call.mp3", 1, 0);
    deliver(1, constant(10, 7));
    deliver(1, constant(20, 8));
    deliver(0, constant(5, 1)); // mixes with the start of the first piece
    mixer.stop();
    EXPECT_THAT(audio.blocks, ElementsAre(constant(5, 8), constant(5, 7), constant(20, 8)));
    EXPECT_TRUE(audio.closed);
    deliver(1, constant(10, 9));
    EXPECT_EQ(audio.blocks.size(), 3u) << "nothing after the stop";
}

TEST_F(MixerTest, RestartDropsQueuedAudioAndOpensANewOutput) {
    mixer.start("first.mp3", 1, 0);
    deliver(0, constant(10, 1));
    mixer.start("first.mp3", 1, 0);
    EXPECT_TRUE(audio.closed); // the replaced encoder is closed
    deliver(1, constant(10, 5));
    deliver(0, constant(10, 1));
    EXPECT_THAT(audio.blocks, ElementsAre(constant(10, 6)));
}

TEST_F(MixerTest, AnEncodingFailureEndsTheRecordingCleanly) {
    mixer.start("call.mp3", 1, 0);
    audio.failEncoding = true;
    deliver(0, constant(10, 1));
    deliver(1, constant(10, 1));
    EXPECT_TRUE(audio.closed);
    audio.failEncoding = false;
    deliver(0, constant(10, 1));
    deliver(1, constant(10, 1));
    EXPECT_TRUE(audio.blocks.empty());
    mixer.stop();
    EXPECT_THAT(mixer.files(), ElementsAre("call.mp3"));
    EXPECT_THAT(log(), testing::HasSubstr("Mixer::output() exception: cannot write mp3 output\n"));
}

} // namespace
} // namespace recording
