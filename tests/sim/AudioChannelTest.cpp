#include "sim/AudioChannel.h"

#include "runtime/pruntime_error.h"
#include "tests/sim/PcmListener.h"
#include "tests/support/wait_for.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using sim::AudioChannel;
using sim::AudioPlan;
using sim::AudioSignal;
using sim::Pace;
using sim_testing::PcmListener;
using testing_support::waitFor;

AudioPlan plan(AudioSignal signal, Pace pace, std::vector<std::size_t> chunks = {640},
               std::chrono::milliseconds delay = 0ms) {
    return AudioPlan{std::move(signal), pace, std::move(chunks), delay};
}

bool finished(const AudioChannel& channel) {
    return channel.stats().finished;
}

TEST(AudioChannelTest, DeliversExactlyTheSignalWhateverTheChunkSizes) {
    const std::vector<std::vector<std::size_t>> chunkings{{640}, {1}, {999, 1, 3201}, {1600, 7}};
    const AudioSignal signal = AudioSignal::noise(500ms, 12000, 3);
    for (const auto& chunks : chunkings) {
        SCOPED_TRACE(::testing::PrintToString(chunks));
        PcmListener listener;
        AudioChannel channel(listener.port(), plan(signal, Pace::Fast, chunks));
        ASSERT_TRUE(waitFor([&] { return finished(channel) && listener.totalBytes() == 16000; }));
        EXPECT_EQ(listener.received(0), signal.render());
        EXPECT_EQ(channel.sentAudio(), signal.render());
        const auto stats = channel.stats();
        EXPECT_EQ(stats.bytesSent, 16000U);
        EXPECT_EQ(stats.connections, 1);
        EXPECT_EQ(stats.port, listener.port());
        EXPECT_EQ(stats.error, "");
        EXPECT_FALSE(listener.closedByPeer(0)) << "Skype keeps the connection until the call ends";
    }
}

TEST(AudioChannelTest, RealTimePaceTakesAboutAsLongAsTheAudioWhileFastDoesNot) {
    PcmListener slowListener;
    const auto slowStart = std::chrono::steady_clock::now();
    AudioChannel slow(slowListener.port(), plan(AudioSignal::tone(440.0, 1s), Pace::RealTime));
    ASSERT_TRUE(waitFor([&] { return finished(slow); }));
    EXPECT_GE(std::chrono::steady_clock::now() - slowStart, 900ms);

    PcmListener fastListener;
    const auto fastStart = std::chrono::steady_clock::now();
    AudioChannel fast(fastListener.port(), plan(AudioSignal::tone(440.0, 10s), Pace::Fast, {3200}));
    ASSERT_TRUE(waitFor([&] { return finished(fast); }));
    EXPECT_LT(std::chrono::steady_clock::now() - fastStart, 5s) << "ten seconds of audio sent in no hurry";
    EXPECT_TRUE(waitFor([&] { return fastListener.totalBytes() == 320000; }));
}

TEST(AudioChannelTest, ReconnectClosesTheConnectionAndGoesOnInANewOne) {
    PcmListener listener;
    const AudioSignal signal = AudioSignal::noise(600ms);
    AudioChannel channel(listener.port(), plan(signal, Pace::RealTime, {641}));
    ASSERT_TRUE(waitFor([&] { return listener.totalBytes() > 0; }));
    channel.reconnect();
    ASSERT_TRUE(
        waitFor([&] { return finished(channel) && listener.totalBytes() == signal.render().size(); }));
    EXPECT_EQ(listener.connectionCount(), 2U);
    EXPECT_TRUE(waitFor([&] { return listener.closedByPeer(0); }));
    EXPECT_FALSE(listener.received(1).empty());
    EXPECT_EQ(listener.allReceived(), signal.render());
    EXPECT_EQ(channel.stats().connections, 2);
}

TEST(AudioChannelTest, ConnectAgainKeepsTheFirstConnectionOpenAndStreamsIntoTheSecond) {
    PcmListener listener;
    const AudioSignal signal = AudioSignal::noise(600ms);
    AudioChannel channel(listener.port(), plan(signal, Pace::RealTime, {640}));
    ASSERT_TRUE(waitFor([&] { return listener.totalBytes() > 0; }));
    channel.connectAgain();
    ASSERT_TRUE(
        waitFor([&] { return finished(channel) && listener.totalBytes() == signal.render().size(); }));
    ASSERT_EQ(listener.connectionCount(), 2U);
    EXPECT_FALSE(listener.closedByPeer(0));
    EXPECT_FALSE(listener.received(1).empty());
    EXPECT_EQ(listener.allReceived(), signal.render());

    channel.stop();
    EXPECT_TRUE(waitFor([&] { return listener.closedByPeer(0) && listener.closedByPeer(1); }));
}

TEST(AudioChannelTest, LateStartConnectsOnlyAfterItsDelay) {
    PcmListener listener;
    const auto start = std::chrono::steady_clock::now();
    AudioChannel channel(listener.port(), plan(AudioSignal::silence(100ms), Pace::Fast, {640}, 300ms));
    ASSERT_TRUE(waitFor([&] { return listener.connectionCount() == 1; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 250ms);
    EXPECT_TRUE(waitFor([&] { return listener.totalBytes() == 3200; }));
}

TEST(AudioChannelTest, StopEndsAnEndlessStreamAndClosesTheConnection) {
    PcmListener listener;
    AudioChannel channel(listener.port(), plan(AudioSignal::tone(440.0), Pace::RealTime));
    ASSERT_TRUE(waitFor([&] { return listener.totalBytes() >= 1280; }));
    channel.stop();
    EXPECT_TRUE(waitFor([&] { return listener.closedByPeer(0); }));
    const auto stats = channel.stats();
    EXPECT_TRUE(stats.stopped);
    EXPECT_FALSE(stats.finished);
    EXPECT_EQ(stats.error, "");
    EXPECT_EQ(listener.totalBytes(), stats.bytesSent);
}

TEST(AudioChannelTest, ReportsAListenerThatHangsUpOrIsNotThere) {
    PcmListener listener;
    AudioChannel channel(listener.port(), plan(AudioSignal::tone(440.0), Pace::RealTime));
    ASSERT_TRUE(waitFor([&] { return listener.totalBytes() > 0; }));
    listener.close(0);
    EXPECT_TRUE(waitFor([&] { return channel.stats().error == "the listener closed the connection"; }));

    uint16_t unusedPort = 0;
    {
        PcmListener gone;
        unusedPort = gone.port();
    }
    AudioChannel nobody(unusedPort, plan(AudioSignal::tone(440.0), Pace::Fast));
    EXPECT_TRUE(waitFor([&] { return !nobody.stats().error.empty(); }));
    EXPECT_THAT(nobody.stats().error, testing::StartsWith("cannot connect to 127.0.0.1:"));
    EXPECT_EQ(nobody.stats().connections, 0);
}

TEST(AudioChannelTest, RefusesEmptyChunks) {
    EXPECT_THROW(AudioChannel(1, plan(AudioSignal::silence(), Pace::Fast, {})), runtime::pruntime_error);
    EXPECT_THROW(AudioChannel(1, plan(AudioSignal::silence(), Pace::Fast, {640, 0})),
                 runtime::pruntime_error);
}

} // namespace
