#pragma once

#include "recording/AudioSink.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace recording {

// Pairs the microphone (channel 0) and output (channel 1) streams sample by sample into one mono signal
// for the MP3 encoder.
class Mixer {
public:
    using clock = std::chrono::steady_clock;
    using sink_factory = std::function<std::unique_ptr<AudioSink>(const std::filesystem::path& file,
                                                                  int32_t quality, int32_t sizeLimit)>;

    static constexpr auto unsyncAge = std::chrono::milliseconds(100);
    // A channel whose partner stalls queues at most this much before its oldest audio goes out unmixed.
    static constexpr size_t maximumQueuedSamples = 10 * 16000;

    // The MP3 encoder on the clock given, by default the steady clock.
    explicit Mixer(std::function<clock::time_point()> now = &clock::now);
    Mixer(sink_factory factory, std::function<clock::time_point()> now);

    // Opens a new encoder on the file (replacing and closing a running one); its errors reach the caller.
    void start(const std::filesystem::path& file, int32_t quality, int32_t sizeLimit);
    void stop();
    // One read of raw little-endian PCM from a receiver; an odd trailing byte waits for the next read.
    void mix(int32_t channel, const uint8_t* bytes, size_t count);
    // A new connection feeds the channel: an odd byte its predecessor left would shift every sample after it.
    void startOfConnection(int32_t channel);

    // After stop: every file written, in order.
    [[nodiscard]] std::vector<std::filesystem::path> files() const;
    [[nodiscard]] clock::time_point startTime() const;

    // One block of a + b, moved down as a whole just far enough that its highest sample fits.
    [[nodiscard]] static std::vector<int16_t> mixBlock(std::span<const int16_t> a,
                                                       std::span<const int16_t> b);

private:
    struct ChannelBuffer {
        std::vector<int16_t> samples;
        clock::time_point arrival;
    };
    using queue = std::deque<ChannelBuffer>;

    [[nodiscard]] std::vector<int16_t> takeSamples(int32_t channel, const uint8_t* bytes, size_t count);
    void resynchronise(queue& other, clock::time_point now);
    void mixWithQueue(std::vector<int16_t> samples, queue& own, queue& other, clock::time_point now);
    void boundQueue(queue& own);
    void output(std::span<const int16_t> samples);
    void writeQueued();
    void closeEncoder();
    void clearQueues();

    sink_factory factory_;
    std::function<clock::time_point()> now_;

    mutable std::mutex mixing_;
    std::array<queue, 2> queues_;
    std::array<std::optional<uint8_t>, 2> oddByte_;
    bool encoding_ = false;

    mutable std::mutex encoderLock_;
    std::unique_ptr<AudioSink> encoder_;
    clock::time_point startTime_;
    std::vector<std::filesystem::path> files_;
};

} // namespace recording
