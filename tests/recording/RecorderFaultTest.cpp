#include "recording/Recorder.h"

#include "tests/recording/AudioPeers.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>

#include <sys/socket.h>
#include <thread>

namespace recording {
namespace {

using namespace recording_testing;

constexpr size_t samplesPerSecond = 16000;

// Both channels at once, the way Skype sends them; false when one of the writes failed.
[[nodiscard]] bool sendBoth(tcp::socket& mic, const std::vector<int16_t>& micSamples, tcp::socket& output,
                            const std::vector<int16_t>& outputSamples) {
    boost::system::error_code micError;
    std::thread micWriter([&] { asio::write(mic, asio::buffer(micSamples), micError); });
    boost::system::error_code outputError;
    asio::write(output, asio::buffer(outputSamples), outputError);
    micWriter.join();
    return !micError && !outputError;
}

// Ends a connection with a reset: nothing it still had to send goes out, and the peer reads an error.
void reset(tcp::socket& socket) {
    socket.set_option(asio::socket_base::linger(true, 0));
    socket.close();
}

// How Skype's connection goes away in the middle of a call, after an odd number of bytes: the byte left
// over must not shift the samples of the connection that comes next.
struct lost_connection {
    const char* name;
    bool onMic;
    void (*end)(tcp::socket&);
};

void PrintTo(const lost_connection& row, std::ostream* out) {
    *out << row.name;
}

class RecorderLostConnectionTest : public testing::TestWithParam<lost_connection> {};

TEST_P(RecorderLostConnectionTest, TheNextConnectionGoesOnRecordingInStep) {
    const lost_connection& row = GetParam();
    testing_support::temp_dir folder;
    const auto file = folder / "call with bob.mp3";
    Recorder recorder(&frozenClock);
    recorder.start(file, 1, 20971519);
    asio::io_context io;
    tcp::socket mic = connectTo(io, recorder.micPort());
    tcp::socket output = connectTo(io, recorder.outputPort());
    const size_t second = samplesPerSecond;
    ASSERT_TRUE(sendBoth(mic, tone(second, 440), output, tone(second, 660)));
    tcp::socket& lost = row.onMic ? mic : output;
    const std::array<uint8_t, 3> oddBytes{0x10, 0x20, 0x30};
    asio::write(lost, asio::buffer(oddBytes));
    row.end(lost);

    lost = connectTo(io, row.onMic ? recorder.micPort() : recorder.outputPort());
    ASSERT_TRUE(sendBoth(mic, tone(2 * second, 440), output, tone(2 * second, 660)));
    finish(mic);
    finish(output);
    recorder.stop();

    EXPECT_FALSE(recorder.isRunning());
    const auto decoded = decode(file);
    EXPECT_GE(decoded.size(), 2 * second) << "the audio after the new connection is recorded";
    // Samples out of step by a byte turn the tones into noise near full scale.
    EXPECT_LT(peakOf(decoded), 20000);
}

INSTANTIATE_TEST_SUITE_P(Rows, RecorderLostConnectionTest,
                         testing::Values(lost_connection{"MicReset", true, &reset},
                                         lost_connection{"OutputReset", false, &reset},
                                         lost_connection{"OutputHangsUp", false, &finish}),
                         [](const testing::TestParamInfo<lost_connection>& info) { return info.param.name; });

// Someone else of our own user reaches the output port before Skype and sends what is no audio at all;
// Skype's connection replaces it and its audio is recorded in step.
TEST(RecorderFaultTest, GarbageFromAClientBeforeSkypeLeavesSkypesAudioInStep) {
    testing_support::temp_dir folder;
    const auto file = folder / "call with bob.mp3";
    Recorder recorder(&frozenClock);
    recorder.start(file, 1, 20971519);
    asio::io_context io;
    tcp::socket stranger = connectTo(io, recorder.outputPort());
    // An odd length, so that a byte is left over when Skype connects.
    const std::string garbage = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n\x01\xff";
    asio::write(stranger, asio::buffer(garbage));

    tcp::socket mic = connectTo(io, recorder.micPort());
    tcp::socket output = connectTo(io, recorder.outputPort());
    const size_t seconds = 3;
    ASSERT_TRUE(
        sendBoth(mic, tone(seconds * samplesPerSecond, 440), output, tone(seconds * samplesPerSecond, 660)));
    finish(mic);
    finish(output);
    recorder.stop();

    const auto decoded = decode(file);
    ASSERT_GE(decoded.size(), seconds * samplesPerSecond);
    // The garbage may be mixed into the first moments; everything after them is the two tones.
    EXPECT_LT(peakOf(std::span(decoded).subspan(samplesPerSecond / 2)), 20000);
}

} // namespace
} // namespace recording
