#include "recording/Mixer.h"

#include "recording/Encoder.h"
#include "runtime/log.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace recording {

Mixer::Mixer(std::function<clock::time_point()> now)
    : Mixer([](const std::filesystem::path& file, int32_t quality,
               int32_t sizeLimit) { return std::make_unique<Encoder>(file, quality, sizeLimit); },
            std::move(now)) {}

Mixer::Mixer(sink_factory factory, std::function<clock::time_point()> now)
    : factory_(std::move(factory)), now_(std::move(now)) {}

void Mixer::start(const std::filesystem::path& file, int32_t quality, int32_t sizeLimit) {
    runtime::logInfo("Mixer::start()");
    {
        std::lock_guard lock(mixing_);
        clearQueues();
    }
    std::unique_ptr<AudioSink> replacement = factory_(file, quality, sizeLimit);
    {
        std::lock_guard lock(encoderLock_);
        files_.push_back(file);
        closeEncoder();
        encoder_ = std::move(replacement);
        startTime_ = now_();
    }
    std::lock_guard lock(mixing_);
    encoding_ = true;
}

void Mixer::stop() {
    runtime::logInfo("Mixer::stop()");
    {
        std::lock_guard lock(mixing_);
        writeQueued();
        encoding_ = false;
        clearQueues();
    }
    std::lock_guard lock(encoderLock_);
    if (encoder_)
        files_ = encoder_->files();
    closeEncoder();
}

std::vector<std::filesystem::path> Mixer::files() const {
    std::lock_guard lock(encoderLock_);
    return files_;
}

Mixer::clock::time_point Mixer::startTime() const {
    std::lock_guard lock(encoderLock_);
    return startTime_;
}

// Audio that waited for its partner's goes out unmixed, oldest first: the partner sends nothing more.
void Mixer::writeQueued() {
    for (const queue& channel : queues_)
        for (const ChannelBuffer& buffer : channel)
            if (encoding_)
                output(buffer.samples);
}

void Mixer::clearQueues() {
    for (queue& channel : queues_)
        channel.clear();
    oddByte_ = {};
}

void Mixer::closeEncoder() {
    if (!encoder_)
        return;
    try {
        encoder_->close();
    } catch (const std::exception& error) {
        runtime::logError("Mixer: closing the encoder failed: %s", error.what());
    }
    encoder_.reset();
}

std::vector<int16_t> Mixer::takeSamples(int32_t channel, const uint8_t* bytes, size_t count) {
    std::vector<uint8_t> joined;
    std::optional<uint8_t>& pending = oddByte_[static_cast<size_t>(channel)];
    if (pending) {
        joined.reserve(count + 1);
        joined.push_back(*pending);
        joined.insert(joined.end(), bytes, bytes + count);
        pending.reset();
        bytes = joined.data();
        count = joined.size();
    }
    if (count % 2 != 0)
        pending = bytes[--count];
    // The wire carries little-endian samples, the byte order of every machine this builds for.
    std::vector<int16_t> samples(count / 2);
    if (count > 0)
        std::memcpy(samples.data(), bytes, count);
    return samples;
}

void Mixer::startOfConnection(int32_t channel) {
    std::lock_guard lock(mixing_);
    oddByte_[static_cast<size_t>(channel != 0)].reset();
}

void Mixer::mix(int32_t channel, const uint8_t* bytes, size_t count) {
    std::lock_guard lock(mixing_);
    if (!encoding_)
        return;
    const auto index = static_cast<size_t>(channel != 0);
    std::vector<int16_t> samples = takeSamples(static_cast<int32_t>(index), bytes, count);
    if (samples.empty())
        return;
    queue& own = queues_[index];
    queue& other = queues_[1 - index];
    const clock::time_point now = now_();
    if (other.empty()) {
        own.push_back({std::move(samples), now});
        boundQueue(own);
    } else {
        resynchronise(other, now);
        mixWithQueue(std::move(samples), own, other, now);
    }
    if (!encoding_)
        clearQueues();
}

// A partner that fell behind by more than 100 ms no longer pairs with fresh audio: its stale pieces go out
// on their own, oldest first, until one is left or the oldest is recent.
void Mixer::resynchronise(queue& other, clock::time_point now) {
    while (encoding_ && other.size() > 1 && now - other.front().arrival > unsyncAge) {
        runtime::logWarning("Mixer::mix(): unsync detected, queue size = %i", static_cast<int>(other.size()));
        output(other.front().samples);
        other.pop_front();
    }
}

void Mixer::mixWithQueue(std::vector<int16_t> samples, queue& own, queue& other, clock::time_point now) {
    std::span<const int16_t> fresh(samples);
    while (encoding_ && !fresh.empty() && !other.empty()) {
        std::vector<int16_t>& partner = other.front().samples;
        const size_t count = std::min(fresh.size(), partner.size());
        output(mixBlock(fresh.first(count), std::span<const int16_t>(partner).first(count)));
        fresh = fresh.subspan(count);
        if (count < partner.size())
            partner.erase(partner.begin(), partner.begin() + static_cast<ptrdiff_t>(count));
        else
            other.pop_front();
    }
    if (!fresh.empty())
        own.push_back({std::vector<int16_t>(fresh.begin(), fresh.end()), now});
}

void Mixer::boundQueue(queue& own) {
    size_t queued = 0;
    for (const ChannelBuffer& buffer : own)
        queued += buffer.samples.size();
    while (encoding_ && queued > maximumQueuedSamples && own.size() > 1) {
        runtime::logWarning("Mixer::mix(): unsync detected, queue size = %i", static_cast<int>(own.size()));
        queued -= own.front().samples.size();
        output(own.front().samples);
        own.pop_front();
    }
}

std::vector<int16_t> Mixer::mixBlock(std::span<const int16_t> a, std::span<const int16_t> b) {
    int32_t peak = 0;
    for (size_t i = 0; i < a.size(); ++i)
        peak = std::max(peak, a[i] + b[i]);
    const int32_t shift = peak < 32768 ? 0 : peak - 32767;
    std::vector<int16_t> block(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        block[i] = static_cast<int16_t>(std::max(a[i] + b[i] - shift, -32768));
    return block;
}

// Runs under the mixing lock; without an encoder, mixing stops and the queues are emptied by the caller.
void Mixer::output(std::span<const int16_t> samples) {
    std::lock_guard lock(encoderLock_);
    if (!encoder_) {
        runtime::logWarning("Mixer::output(): encoder deleted");
        encoding_ = false;
        return;
    }
    try {
        encoder_->encode(samples);
    } catch (const std::exception& error) {
        // The recording ends here, but cleanly: what is written stays decodable and is handed on.
        runtime::logError("Mixer::output() exception: %s", error.what());
        files_ = encoder_->files();
        closeEncoder();
        encoding_ = false;
    }
}

} // namespace recording
