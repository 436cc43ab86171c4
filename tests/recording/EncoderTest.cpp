#include "recording/Encoder.h"
#include "recording/Mixer.h"
#include "recording/mp3_duration.h"

#include "runtime/pruntime_error.h"
#include "tests/support/run_process.h"
#include "tests/support/scoped_umask.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>

#include <cmath>
#include <csignal>
#include <fstream>
#include <sys/resource.h>

namespace recording {
namespace {

using testing::ElementsAre;

constexpr size_t samplesPerSecond = 16000;

std::vector<int16_t> tone(double seconds, double frequency = 440.0) {
    std::vector<int16_t> samples(static_cast<size_t>(seconds * samplesPerSecond));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(
            8000 * std::sin(2 * M_PI * frequency * static_cast<double>(i) / samplesPerSecond));
    return samples;
}

// Samples that mpg123, an independent decoder, gets out of the file.
size_t decodedSamples(const std::filesystem::path& file) {
    const auto decoded = testing_support::runProcess({"mpg123", "-q", "-s", "--mono", file.string()});
    EXPECT_EQ(decoded.exitCode, 0) << file;
    return decoded.output.size() / 2;
}

void encodeInPieces(Encoder& encoder, const std::vector<int16_t>& samples, size_t piece = 800) {
    for (size_t at = 0; at < samples.size(); at += piece)
        encoder.encode(std::span(samples).subspan(at, std::min(piece, samples.size() - at)));
}

std::vector<uint8_t> firstFrameHeader(const std::filesystem::path& file) {
    std::ifstream input(file, std::ios::binary);
    std::vector<uint8_t> header(4);
    input.read(reinterpret_cast<char*>(header.data()), 4);
    return header;
}

TEST(EncoderTest, WritesAnMp3ThatDecodesToTheSameLength) {
    testing_support::temp_dir folder;
    const auto file = folder / "2013-05-04 07.08.09 with bob.mp3";
    {
        Encoder encoder(file, 1, 20971519);
        encodeInPieces(encoder, tone(5.0));
        encoder.close();
        EXPECT_THAT(encoder.files(), ElementsAre(file));
    }
    EXPECT_NEAR(static_cast<double>(decodedSamples(file)), 5.0 * samplesPerSecond, 0.25 * samplesPerSecond);
    EXPECT_EQ(mp3_duration(file), 5);
}

// Stereo doubles the rate, so each side keeps the quality chosen.
TEST(EncoderTest, QualityAndChannelsChooseTheConstantBitRate) {
    const struct {
        int32_t quality;
        int32_t channels;
        uint8_t index; // MPEG-2 Layer III bit-rate index
    } rows[] = {{0, 1, 3 /* 24 kbit/s */}, {1, 1, 4 /* 32 */}, {2, 1, 6 /* 48 */}, {7, 1, 3 /* 24 */},
                {0, 2, 6 /* 48 */},        {1, 2, 8 /* 64 */}, {2, 2, 10 /* 96 */}};
    testing_support::temp_dir folder;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.quality) + " with " + std::to_string(row.channels));
        const auto file =
            folder / ("q" + std::to_string(row.quality) + std::to_string(row.channels) + ".mp3");
        Encoder encoder(file, row.quality, 0, row.channels);
        encodeInPieces(encoder, tone(1.0));
        encoder.close();
        const auto header = firstFrameHeader(file);
        EXPECT_EQ(header[2] >> 4, row.index);
        const int mono = 3; // the channel mode in the header's top two bits of its fourth byte
        EXPECT_EQ(header[3] >> 6 == mono, row.channels == 1);
    }
}

TEST(EncoderTest, SplitsIntoNumberedPartsNearTheSizeLimit) {
    testing_support::temp_dir folder;
    const auto file = folder / "call with bob.mp3";
    // 32 kbit/s is 4000 bytes a second: a part ends once 40000 bytes are written.
    Encoder encoder(file, 1, static_cast<int32_t>(Encoder::splitMargin + 40000));
    encodeInPieces(encoder, tone(25.0));
    encoder.close();
    ASSERT_THAT(encoder.files(),
                ElementsAre(file, folder / "call with bob 01.mp3", folder / "call with bob 02.mp3"));
    size_t total = 0;
    for (const auto& part : encoder.files()) {
        EXPECT_LT(std::filesystem::file_size(part), 50000u) << part;
        total += decodedSamples(part);
    }
    EXPECT_NEAR(static_cast<double>(total), 25.0 * samplesPerSecond, 0.3 * samplesPerSecond);
}

TEST(EncoderTest, EveryPartIsReadableByTheUserAlone) {
    const testing_support::scoped_umask mask(022);
    testing_support::temp_dir folder;
    Encoder encoder(folder / "call with bob.mp3", 1, static_cast<int32_t>(Encoder::splitMargin + 20000));
    encodeInPieces(encoder, tone(12.0));
    encoder.close();
    ASSERT_GT(encoder.files().size(), 1u);
    for (const auto& part : encoder.files())
        EXPECT_EQ(testing_support::modeOnDisk(part), 0600u) << part;
}

TEST(EncoderTest, ASmallOrZeroLimitNeverSplits) {
    testing_support::temp_dir folder;
    for (const int32_t limit : {0, 1000, static_cast<int32_t>(Encoder::splitMargin) - 1}) {
        Encoder encoder(folder / "one.mp3", 2, limit);
        encodeInPieces(encoder, tone(12.0));
        encoder.close();
        EXPECT_EQ(encoder.files().size(), 1u) << limit;
    }
}

TEST(EncoderTest, PartNamesKeepTheExtension) {
    EXPECT_EQ(Encoder::partName("/calls/a.b with x.mp3", 1), "/calls/a.b with x 01.mp3");
    EXPECT_EQ(Encoder::partName("/calls/noext", 12), "/calls/noext 12");
    EXPECT_EQ(Encoder::partName("/calls/x.mp3", 100), "/calls/x 100.mp3");
}

TEST(EncoderTest, AnUnwritableFileIsReported) {
    testing_support::temp_dir folder;
    EXPECT_THAT([&] { Encoder(folder / "missing/x.mp3", 1, 0); },
                testing::ThrowsMessage<runtime::pruntime_error>("cannot open mp3 output"));
}

TEST(EncoderTest, AFullDiskStopsTheRecordingAndKeepsItDecodable) {
    testing_support::temp_dir folder;
    const auto file = folder / "full.mp3";
    Mixer mixer;
    mixer.start(file, 1, 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit oldLimit{};
    ::getrlimit(RLIMIT_FSIZE, &oldLimit);
    rlimit small = oldLimit;
    small.rlim_cur = 20000; // five seconds at 32 kbit/s
    ::setrlimit(RLIMIT_FSIZE, &small);
    const std::vector<int16_t> audio = tone(20.0);
    for (size_t at = 0; at < audio.size(); at += 800) {
        const auto piece = std::span(audio).subspan(at, 800);
        for (const int32_t channel : {0, 1})
            mixer.mix(channel, reinterpret_cast<const uint8_t*>(piece.data()), piece.size() * 2);
    }
    mixer.stop();
    ::setrlimit(RLIMIT_FSIZE, &oldLimit);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_THAT(mixer.files(), ElementsAre(file));
    const size_t decoded = decodedSamples(file);
    EXPECT_GT(decoded, 4 * samplesPerSecond);
    EXPECT_LT(decoded, 6 * samplesPerSecond);
}

} // namespace
} // namespace recording
