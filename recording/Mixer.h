#pragma once

#include "recording/AudioSink.h"
#include "recording/ChannelQueue.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace recording {

// Pairs the microphone (channel 0) and output (channel 1) streams sample by sample for the MP3 encoder:
// added into one mono signal, or side by side in stereo (microphone left, output right).
class Mixer {
public:
    using clock = ChannelQueue::clock;
    using sink_factory = std::function<std::unique_ptr<AudioSink>(
        const std::filesystem::path& file, int32_t quality, int32_t sizeLimit, bool stereo)>;

    static constexpr auto unsyncAge = std::chrono::milliseconds(100);
    // A channel whose partner stalls queues at most this much before its oldest audio goes out unmixed.
    static constexpr size_t maximumQueuedSamples = 10 * 16000;

    // The MP3 encoder on the clock given, by default the steady clock.
    explicit Mixer(std::function<clock::time_point()> now = &clock::now);
    Mixer(sink_factory factory, std::function<clock::time_point()> now);

    // Opens a new encoder on the file (replacing and closing a running one); its errors reach the caller.
    void start(const std::filesystem::path& file, int32_t quality, int32_t sizeLimit, bool stereo = false);
    void stop();
    // Where a receiver reads the channel's raw little-endian PCM, up to `count` bytes; it stays valid
    // until the channel's next call, and `received` hands over what arrived there: `count` bytes that
    // arrived together, mixed in pieces of up to `pieceSize` bytes.
    [[nodiscard]] std::span<uint8_t> receiveBuffer(int32_t channel, size_t count);
    void received(int32_t channel, size_t count, size_t pieceSize);
    // One piece read elsewhere. An odd trailing byte waits for the channel's next piece.
    void mix(int32_t channel, const uint8_t* bytes, size_t count);
    // A new connection feeds the channel: an odd byte its predecessor left would shift every sample after it.
    void startOfConnection(int32_t channel);

    // After stop: every file written, in order.
    [[nodiscard]] std::vector<std::filesystem::path> files() const;
    [[nodiscard]] clock::time_point startTime() const;

    // One block of a + b into `block`, moved down as a whole just far enough that its highest sample fits.
    static void mixBlock(std::span<const int16_t> a, std::span<const int16_t> b, std::span<int16_t> block);

private:
    [[nodiscard]] static size_t indexOf(int32_t channel) { return channel != 0 ? 1 : 0; }
    void receive(size_t index, size_t count, clock::time_point now);
    void resynchronise(size_t index, clock::time_point now);
    [[nodiscard]] size_t mixWithPartner(std::span<const int16_t> fresh, size_t index, ChannelQueue& other);
    void boundQueue(size_t index);
    void outputOldest(size_t index);
    void outputPair(std::span<const int16_t> mic, std::span<const int16_t> speaker);
    void outputAlone(size_t index, std::span<const int16_t> samples);
    [[nodiscard]] std::span<int16_t> block(size_t samples);
    static void stereoBlock(std::span<const int16_t> left, std::span<const int16_t> right,
                            std::span<int16_t> frames);
    void output(std::span<const int16_t> samples);
    void writeQueued();
    void closeEncoder();
    void clearQueues();

    sink_factory factory_;
    std::function<clock::time_point()> now_;

    mutable std::mutex mixing_;
    std::array<ChannelQueue, 2> channels_;
    std::vector<int16_t> block_;
    bool encoding_ = false;
    bool stereo_ = false;

    mutable std::mutex encoderLock_;
    std::unique_ptr<AudioSink> encoder_;
    clock::time_point startTime_;
    std::vector<std::filesystem::path> files_;
};

} // namespace recording
