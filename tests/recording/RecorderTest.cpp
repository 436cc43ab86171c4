#include "recording/Recorder.h"
#include "recording/Encoder.h"
#include "recording/mp3_duration.h"

#include "tests/recording/AudioPeers.h"
#include "tests/recording/RecorderCall.h"
#include "tests/support/other_user_client.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

#include <boost/asio/write.hpp>
#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <thread>

namespace recording {
namespace {

using namespace recording_testing;

TEST(RecorderTest, RecordsBothChannelsIntoADecodableMp3) {
    testing_support::temp_dir folder;
    const auto file = folder / "2013-05-04 07.08.09 with bob.mp3";
    Recorder recorder(&frozenClock);
    recorder.start(file, 1, 20971519);
    EXPECT_TRUE(recorder.isRunning());
    const size_t samples = 4 * 16000;
    std::thread mic([&] { stream(recorder.micPort(), tone(samples, 440)); });
    std::thread output([&] { stream(recorder.outputPort(), tone(samples, 660)); });
    mic.join();
    output.join();
    recorder.stop();
    EXPECT_FALSE(recorder.isRunning());
    ASSERT_THAT(recorder.files(), testing::ElementsAre(file));

    EXPECT_NEAR(static_cast<double>(decode(file).size()), samples, 0.25 * 16000); // encoder delay and padding
    EXPECT_EQ(mp3_duration(file), 4);
}

// Four seconds of my 440 Hz tone and the other side's 660 Hz one, recorded in mono or stereo.
std::filesystem::path recordTones(const testing_support::temp_dir& folder, bool stereo) {
    const auto file = folder / (stereo ? "stereo.mp3" : "mono.mp3");
    Recorder recorder(&frozenClock);
    recorder.start(file, 1, 20971519, stereo);
    std::thread mic([&] { stream(recorder.micPort(), tone(4 * 16000, 440)); });
    std::thread output([&] { stream(recorder.outputPort(), tone(4 * 16000, 660)); });
    mic.join();
    output.join();
    recorder.stop();
    return file;
}

TEST(RecorderTest, StereoHasMyVoiceOnlyOnTheLeftAndTheOtherSideOnlyOnTheRight) {
    testing_support::temp_dir folder;
    const auto file = recordTones(folder, true);
    const auto frames = decode(file, true);
    ASSERT_NEAR(static_cast<double>(frames.size()), 2 * 4 * 16000, 2 * 0.25 * 16000) << "two channels";
    const auto left = side(frames, 0);
    const auto right = side(frames, 1);
    EXPECT_GT(toneLevel(left, 440), 4000);
    EXPECT_LT(toneLevel(left, 660), 60);
    EXPECT_GT(toneLevel(right, 660), 4000);
    EXPECT_LT(toneLevel(right, 440), 60);
    EXPECT_EQ(mp3_duration(file), 4) << "twice the mono bit rate, read from the frames";
}

// Off, the recording is the mono file it always was: byte for byte what the encoder makes of the sum.
TEST(RecorderTest, MonoIsTheEncodedSumOfBothChannels) {
    testing_support::temp_dir folder;
    const auto file = recordTones(folder, false);
    const auto mic = tone(4 * 16000, 440);
    const auto output = tone(4 * 16000, 660);
    std::vector<int16_t> sum(mic.size());
    for (size_t i = 0; i < sum.size(); ++i)
        sum[i] = static_cast<int16_t>(mic[i] + output[i]);
    const auto expected = folder / "expected.mp3";
    {
        Encoder encoder(expected, 1, 20971519);
        encoder.encode(sum);
    }
    EXPECT_EQ(bytesOf(file), bytesOf(expected));
    const auto decoded = decode(file, true);
    EXPECT_GT(toneLevel(decoded, 440), 4000) << "one channel holding both";
    EXPECT_GT(toneLevel(decoded, 660), 4000);
}

TEST(RecorderTest, AnotherUsersConnectionIsRefusedAndTheCallGoesOnRecording) {
    RecorderCall call;
    tcp::socket mic = call.connectMic();
    tcp::socket output = call.connectOutput();
    const size_t half = 2 * 16000;
    const auto micSamples = tone(half, 440);
    const auto outputSamples = tone(half, 660);
    EXPECT_TRUE(sendBoth(mic, micSamples, output, outputSamples));

    const std::vector<int16_t> loud(16000, 30000);
    const auto outcome = testing_support::connectAsOtherUser(
        call.recorder.outputPort(),
        std::span(reinterpret_cast<const uint8_t*>(loud.data()), loud.size() * 2));
    if (outcome == testing_support::other_user_outcome::not_permitted)
        GTEST_SKIP() << "acting as another user needs root";
    EXPECT_EQ(outcome, testing_support::other_user_outcome::closed_by_server);

    EXPECT_TRUE(sendBoth(mic, micSamples, output, outputSamples));
    finish(mic);
    finish(output);
    call.recorder.stop();
    const auto decoded = decode(call.file);
    EXPECT_NEAR(static_cast<double>(decoded.size()), 2 * half, 0.25 * 16000);
    // The two tones add up to 12000 at most; the other user's audio would reach full scale.
    EXPECT_LT(peakOf(decoded), 20000);
}

TEST(RecorderTest, CanRecordAgainIntoANewFile) {
    testing_support::temp_dir folder;
    Recorder recorder;
    recorder.start(folder / "first.mp3", 0, 0);
    recorder.stop();
    recorder.start(folder / "second.mp3", 0, 0);
    recorder.stop();
    EXPECT_THAT(recorder.files(), testing::ElementsAre(folder / "second.mp3"));
    EXPECT_TRUE(std::filesystem::exists(folder / "first.mp3"));
}

} // namespace
} // namespace recording
