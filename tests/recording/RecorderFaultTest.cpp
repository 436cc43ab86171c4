#include "recording/Recorder.h"

#include "tests/recording/RecorderCall.h"

#include <gmock/gmock.h>

#include <sys/socket.h>
#include <thread>

namespace recording {
namespace {

using namespace recording_testing;

constexpr size_t samplesPerSecond = 16000;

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
    RecorderCall call;
    tcp::socket mic = call.connectMic();
    tcp::socket output = call.connectOutput();
    const size_t second = samplesPerSecond;
    ASSERT_TRUE(sendBoth(mic, tone(second, 440), output, tone(second, 660)));
    tcp::socket& lost = row.onMic ? mic : output;
    const std::array<uint8_t, 3> oddBytes{0x10, 0x20, 0x30};
    asio::write(lost, asio::buffer(oddBytes));
    row.end(lost);

    lost = row.onMic ? call.connectMic() : call.connectOutput();
    ASSERT_TRUE(sendBoth(mic, tone(2 * second, 440), output, tone(2 * second, 660)));
    finish(mic);
    finish(output);
    call.recorder.stop();

    EXPECT_FALSE(call.recorder.isRunning());
    const auto decoded = decode(call.file);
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
    RecorderCall call;
    tcp::socket stranger = call.connectOutput();
    // An odd length, so that a byte is left over when Skype connects.
    const std::string garbage = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n\x01\xff";
    asio::write(stranger, asio::buffer(garbage));

    tcp::socket mic = call.connectMic();
    tcp::socket output = call.connectOutput();
    const size_t seconds = 3;
    ASSERT_TRUE(
        sendBoth(mic, tone(seconds * samplesPerSecond, 440), output, tone(seconds * samplesPerSecond, 660)));
    finish(mic);
    finish(output);
    call.recorder.stop();

    const auto decoded = decode(call.file);
    ASSERT_GE(decoded.size(), seconds * samplesPerSecond);
    // The garbage may be mixed into the first moments; everything after them is the two tones.
    EXPECT_LT(peakOf(std::span(decoded).subspan(samplesPerSecond / 2)), 20000);
}

} // namespace
} // namespace recording
