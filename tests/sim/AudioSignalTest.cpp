#include "sim/AudioSignal.h"

#include "runtime/pruntime_error.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace std::chrono_literals;
using sim::AudioSignal;

int16_t sampleOf(const std::vector<uint8_t>& bytes, std::size_t index) {
    return static_cast<int16_t>(bytes[2 * index] | (bytes[2 * index + 1] << 8));
}

void appendLittleEndian(std::string& out, uint32_t value, int size) {
    for (int index = 0; index < size; ++index)
        out += static_cast<char>((value >> (8 * index)) & 0xff);
}

// A canonical 44-byte-header WAV file, written here so the reader is checked against an independent writer.
void writeWav(const std::filesystem::path& file, const std::vector<uint8_t>& pcm, uint32_t channels = 1,
              uint32_t rate = 16000) {
    std::string bytes = "RIFF";
    appendLittleEndian(bytes, static_cast<uint32_t>(36 + pcm.size()), 4);
    bytes += "WAVEfmt ";
    appendLittleEndian(bytes, 16, 4);
    appendLittleEndian(bytes, 1, 2);
    appendLittleEndian(bytes, channels, 2);
    appendLittleEndian(bytes, rate, 4);
    appendLittleEndian(bytes, rate * channels * 2, 4);
    appendLittleEndian(bytes, channels * 2, 2);
    appendLittleEndian(bytes, 16, 2);
    bytes += "LIST";
    appendLittleEndian(bytes, 3, 4);
    bytes += "abc";
    bytes += '\0'; // pad byte of the odd-sized chunk
    bytes += "data";
    appendLittleEndian(bytes, static_cast<uint32_t>(pcm.size()), 4);
    bytes.append(pcm.begin(), pcm.end());
    std::ofstream(file, std::ios::binary) << bytes;
}

TEST(AudioSignalTest, ToneIsLittleEndianSixteenBitAtSixteenKilohertz) {
    const auto bytes = AudioSignal::tone(1000.0, 10ms, 8000).render();
    ASSERT_EQ(bytes.size(), 320U) << "10 ms is 160 samples of two bytes";
    EXPECT_EQ(sampleOf(bytes, 0), 0);
    EXPECT_EQ(sampleOf(bytes, 4), 8000) << "a quarter period of 1 kHz is 4 samples";
    EXPECT_EQ(sampleOf(bytes, 12), -8000);
    EXPECT_EQ(bytes[8], 0x40);
    EXPECT_EQ(bytes[9], 0x1f);
}

TEST(AudioSignalTest, NoiseIsRepeatableForItsSeedAndStaysWithinItsAmplitude) {
    const auto first = AudioSignal::noise(100ms, 1000, 7).render();
    EXPECT_EQ(first, AudioSignal::noise(100ms, 1000, 7).render());
    EXPECT_NE(first, AudioSignal::noise(100ms, 1000, 8).render());
    int16_t lowest = 0;
    int16_t highest = 0;
    for (std::size_t index = 0; index < first.size() / 2; ++index) {
        lowest = std::min(lowest, sampleOf(first, index));
        highest = std::max(highest, sampleOf(first, index));
    }
    EXPECT_GE(lowest, -1000);
    EXPECT_LE(highest, 1000);
    EXPECT_LT(lowest, -500) << "noise should use its range";
    EXPECT_GT(highest, 500);
}

TEST(AudioSignalTest, LengthsAndEndlessSignals) {
    EXPECT_EQ(AudioSignal::silence(1500ms).byteCount(), std::optional<uint64_t>(48000));
    EXPECT_EQ(AudioSignal::silence(20ms).render(), std::vector<uint8_t>(640, 0));
    EXPECT_FALSE(AudioSignal::tone(440.0).byteCount().has_value());
    EXPECT_THROW((void)AudioSignal::tone(440.0).render(), runtime::pruntime_error);
    EXPECT_EQ(AudioSignal::fromPcm({1, 2, 3}).render(), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(AudioSignalTest, ReadsTheSamplesOfAWavFile) {
    testing_support::temp_dir dir;
    const auto pcm = AudioSignal::noise(50ms).render();
    writeWav(dir / "voice.wav", pcm);
    EXPECT_EQ(AudioSignal::fromWav(dir / "voice.wav").render(), pcm);
}

TEST(AudioSignalTest, RefusesWavFilesItCannotStream) {
    testing_support::temp_dir dir;
    writeWav(dir / "stereo.wav", std::vector<uint8_t>(64), 2);
    writeWav(dir / "cd.wav", std::vector<uint8_t>(64), 1, 44100);
    std::ofstream(dir / "text.wav") << "just some text, not audio";
    struct Row {
        const char* file;
        const char* message;
    };
    const Row rows[] = {
        {"missing.wav", "cannot open WAV file"},
        {"text.wav", "not a WAV file"},
        {"stereo.wav", "unsupported WAV format"},
        {"cd.wav", "44100 Hz"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        try {
            (void)AudioSignal::fromWav(dir / row.file);
            ADD_FAILURE() << "no error";
        } catch (const runtime::pruntime_error& error) {
            EXPECT_THAT(error.what(), testing::HasSubstr(row.message));
            EXPECT_THAT(error.what(), testing::HasSubstr(row.file));
        }
    }
}

} // namespace
