#include "sim/AudioStreamer.h"

#include "tests/sim/PcmListener.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using sim::AudioChannelKind;
using sim::Device;
using sim::DeviceList;
using sim_testing::PcmListener;
using testing_support::waitFor;

constexpr AudioChannelKind microphone = AudioChannelKind::Microphone;
constexpr AudioChannelKind output = AudioChannelKind::Output;

DeviceList portDevice(uint16_t port) {
    return DeviceList(std::vector<Device>{{"PORT", std::to_string(port)}});
}

sim::Call callTo(std::optional<uint16_t> microphonePort, std::optional<uint16_t> outputPort) {
    sim::Call call;
    call.id = 9;
    if (microphonePort)
        call.captureMic = portDevice(*microphonePort);
    if (outputPort)
        call.output =
            DeviceList(std::vector<Device>{{"SOUNDCARD", "default"}, {"PORT", std::to_string(*outputPort)}});
    return call;
}

class AudioStreamerTest : public testing::Test {
protected:
    AudioStreamerTest() {
        streamer.setPlan(9, microphone, {voice, sim::Pace::Fast, {101}, 0ms});
        streamer.setPlan(9, output, {music, sim::Pace::Fast, {640}, 0ms});
    }

    const sim::AudioSignal voice = sim::AudioSignal::noise(200ms, 5000, 1);
    const sim::AudioSignal music = sim::AudioSignal::tone(523.0, 200ms);
    PcmListener microphoneListener;
    PcmListener outputListener;
    sim::AudioStreamer streamer;
};

TEST_F(AudioStreamerTest, StartsOnlyWhenBothChannelsAreRedirected) {
    streamer.follow(callTo(microphoneListener.port(), std::nullopt));
    EXPECT_FALSE(streamer.stats(9, microphone).has_value());
    sim::Call over = callTo(microphoneListener.port(), outputListener.port());
    over.status = sim::CallStatus::Finished;
    streamer.follow(over);
    EXPECT_FALSE(streamer.stats(9, microphone).has_value()) << "a call that is over has no audio";
    streamer.follow(callTo(microphoneListener.port(), outputListener.port()));
    ASSERT_TRUE(waitFor([&] {
        return microphoneListener.totalBytes() == voice.render().size() &&
               outputListener.totalBytes() == music.render().size();
    }));
    EXPECT_EQ(microphoneListener.received(0), voice.render());
    EXPECT_EQ(outputListener.received(0), music.render());
}

TEST_F(AudioStreamerTest, MovesAChannelToItsNewPortAndStopsOneThatLostItsPort) {
    streamer.follow(callTo(microphoneListener.port(), outputListener.port()));
    ASSERT_TRUE(waitFor([&] { return microphoneListener.totalBytes() == voice.render().size(); }));

    PcmListener movedListener;
    streamer.follow(callTo(movedListener.port(), outputListener.port()));
    ASSERT_TRUE(waitFor([&] { return movedListener.totalBytes() == voice.render().size(); }));
    EXPECT_EQ(movedListener.received(0), voice.render()) << "a moved channel starts its signal anew";
    EXPECT_TRUE(waitFor([&] { return microphoneListener.closedByPeer(0); }));
    EXPECT_EQ(outputListener.connectionCount(), 1U) << "the unchanged channel keeps its connection";

    streamer.follow(callTo(movedListener.port(), std::nullopt));
    EXPECT_TRUE(waitFor([&] { return outputListener.closedByPeer(0); }));
    EXPECT_TRUE(streamer.stats(9, output)->stopped);
    EXPECT_FALSE(streamer.stats(9, microphone)->stopped);
}

TEST_F(AudioStreamerTest, StopsACallsChannelsAndKeepsTheirStatistics) {
    streamer.follow(callTo(microphoneListener.port(), outputListener.port()));
    ASSERT_TRUE(waitFor(
        [&] { return streamer.stats(9, microphone)->finished && streamer.stats(9, output)->finished; }));
    streamer.stopCall(9);
    EXPECT_TRUE(
        waitFor([&] { return microphoneListener.closedByPeer(0) && outputListener.closedByPeer(0); }));
    EXPECT_EQ(streamer.stats(9, output)->bytesSent, music.render().size());
    EXPECT_EQ(streamer.sentAudio(9, microphone), voice.render());
    EXPECT_FALSE(streamer.reconnect(10, microphone));
    EXPECT_FALSE(streamer.connectAgain(10, output));
    EXPECT_FALSE(streamer.stop(10, output));
}

TEST_F(AudioStreamerTest, StreamsAnEndlessToneWithoutAPlan) {
    sim::AudioStreamer plain;
    sim::Call call = callTo(microphoneListener.port(), outputListener.port());
    call.id = 3;
    plain.follow(call);
    EXPECT_TRUE(waitFor(
        [&] { return microphoneListener.totalBytes() >= 3200 && outputListener.totalBytes() >= 3200; }));
    EXPECT_FALSE(plain.stats(3, microphone)->finished);
}

} // namespace
