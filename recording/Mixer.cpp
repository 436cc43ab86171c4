#include "recording/Mixer.h"

#include "recording/Encoder.h"
#include "runtime/log.h"

#include <algorithm>
#include <cstring>

namespace recording {

Mixer::Mixer(std::function<clock::time_point()> now)
    : Mixer([](const std::filesystem::path& file, int32_t quality, int32_t sizeLimit,
               bool stereo) { return std::make_unique<Encoder>(file, quality, sizeLimit, stereo ? 2 : 1); },
            std::move(now)) {}

Mixer::Mixer(sink_factory factory, std::function<clock::time_point()> now)
    : factory_(std::move(factory)), now_(std::move(now)) {}

void Mixer::start(const std::filesystem::path& file, int32_t quality, int32_t sizeLimit, bool stereo) {
    runtime::logInfo("Mixer::start()");
    {
        std::lock_guard lock(mixing_);
        clearQueues();
    }
    std::unique_ptr<AudioSink> replacement = factory_(file, quality, sizeLimit, stereo);
    {
        std::lock_guard lock(encoderLock_);
        files_.push_back(file);
        closeEncoder();
        encoder_ = std::move(replacement);
        startTime_ = now_();
    }
    std::lock_guard lock(mixing_);
    stereo_ = stereo;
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
    for (size_t index = 0; index < channels_.size(); ++index)
        while (encoding_ && !channels_[index].empty())
            outputOldest(index);
}

void Mixer::clearQueues() {
    for (ChannelQueue& channel : channels_)
        channel.clear();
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

void Mixer::startOfConnection(int32_t channel) {
    std::lock_guard lock(mixing_);
    channels_[indexOf(channel)].dropOddByte();
}

std::span<uint8_t> Mixer::receiveBuffer(int32_t channel, size_t count) {
    std::lock_guard lock(mixing_);
    return channels_[indexOf(channel)].room(count);
}

void Mixer::received(int32_t channel, size_t count, size_t pieceSize) {
    std::lock_guard lock(mixing_);
    const clock::time_point now = now_();
    for (size_t at = 0; at < count; at += pieceSize)
        receive(indexOf(channel), std::min(pieceSize, count - at), now);
}

void Mixer::mix(int32_t channel, const uint8_t* bytes, size_t count) {
    std::lock_guard lock(mixing_);
    const size_t index = indexOf(channel);
    if (count > 0)
        std::memcpy(channels_[index].room(count).data(), bytes, count);
    receive(index, count, now_());
}

// Samples are taken even while nothing is recorded, so a connection's samples stay whole across a start.
void Mixer::receive(size_t index, size_t count, clock::time_point now) {
    ChannelQueue& own = channels_[index];
    ChannelQueue& other = channels_[1 - index];
    const std::span<const int16_t> fresh = own.receive(count);
    if (!encoding_ || fresh.empty()) {
        own.keep(0, now);
        return;
    }
    if (other.empty()) {
        own.keep(fresh.size(), now);
        boundQueue(index);
    } else {
        resynchronise(1 - index, now);
        own.keep(mixWithPartner(fresh, index, other), now);
    }
    if (!encoding_)
        clearQueues();
}

// A partner that fell behind by more than 100 ms no longer pairs with fresh audio: its stale pieces go out
// on their own, oldest first, until one is left or the oldest is recent.
void Mixer::resynchronise(size_t index, clock::time_point now) {
    const ChannelQueue& other = channels_[index];
    while (encoding_ && other.pieces() > 1 && now - other.oldestArrival() > unsyncAge) {
        runtime::logWarning("Mixer::mix(): unsync detected, queue size = %i",
                            static_cast<int>(other.pieces()));
        outputOldest(index);
    }
}

// Pairs the fresh samples of channel `index` with the partner's queued pieces, one block per piece; returns
// how many of the fresh samples are left over for the partner's next read.
size_t Mixer::mixWithPartner(std::span<const int16_t> fresh, size_t index, ChannelQueue& other) {
    while (encoding_ && !fresh.empty() && !other.empty()) {
        const size_t count = std::min(fresh.size(), other.oldest().size());
        const std::span<const int16_t> partner = other.oldest().first(count);
        if (index == 0)
            outputPair(fresh.first(count), partner);
        else
            outputPair(partner, fresh.first(count));
        fresh = fresh.subspan(count);
        other.consume(count);
    }
    return fresh.size();
}

void Mixer::boundQueue(size_t index) {
    const ChannelQueue& own = channels_[index];
    while (encoding_ && own.queuedSamples() > maximumQueuedSamples && own.pieces() > 1) {
        runtime::logWarning("Mixer::mix(): unsync detected, queue size = %i", static_cast<int>(own.pieces()));
        outputOldest(index);
    }
}

void Mixer::outputOldest(size_t index) {
    const std::span<const int16_t> piece = channels_[index].oldest();
    outputAlone(index, piece);
    channels_[index].consume(piece.size());
}

void Mixer::outputPair(std::span<const int16_t> mic, std::span<const int16_t> speaker) {
    if (!stereo_) {
        const std::span<int16_t> mixed = block(mic.size());
        mixBlock(mic, speaker, mixed);
        output(mixed);
        return;
    }
    const std::span<int16_t> frames = block(2 * mic.size());
    stereoBlock(mic, speaker, frames);
    output(frames);
}

// In stereo, audio of one channel alone keeps its side and leaves the other silent.
void Mixer::outputAlone(size_t index, std::span<const int16_t> samples) {
    if (!stereo_) {
        output(samples);
        return;
    }
    const std::span<int16_t> frames = block(2 * samples.size());
    if (index == 0)
        stereoBlock(samples, {}, frames);
    else
        stereoBlock({}, samples, frames);
    output(frames);
}

std::span<int16_t> Mixer::block(size_t samples) {
    if (block_.size() < samples)
        block_.resize(samples);
    return std::span(block_).first(samples);
}

// Left/right pairs; an empty side is silence.
void Mixer::stereoBlock(std::span<const int16_t> left, std::span<const int16_t> right,
                        std::span<int16_t> frames) {
    for (size_t i = 0; i < frames.size() / 2; ++i) {
        frames[2 * i] = left.empty() ? int16_t{0} : left[i];
        frames[2 * i + 1] = right.empty() ? int16_t{0} : right[i];
    }
}

// Most blocks are quiet: the plain sum is written while the peak is found, and only a loud block is
// written again, shifted.
void Mixer::mixBlock(std::span<const int16_t> a, std::span<const int16_t> b, std::span<int16_t> block) {
    int32_t peak = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int32_t sum = a[i] + b[i];
        peak = std::max(peak, sum);
        block[i] = static_cast<int16_t>(std::max(sum, -32768));
    }
    if (peak < 32768)
        return;
    const int32_t shift = peak - 32767;
    for (size_t i = 0; i < a.size(); ++i)
        block[i] = static_cast<int16_t>(std::max(a[i] + b[i] - shift, -32768));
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
