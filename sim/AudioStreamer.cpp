#include "sim/AudioStreamer.h"

namespace sim {

AudioStreamer::~AudioStreamer() {
    stopAll();
}

void AudioStreamer::setPlan(int32_t callId, AudioChannelKind kind, AudioPlan plan) {
    const std::scoped_lock guard(lock_);
    plans_.insert_or_assign(Key{callId, kind}, std::move(plan));
}

void AudioStreamer::follow(const Call& call) {
    const auto microphone = call.captureMic.port();
    const auto output = call.output.port();
    const std::scoped_lock guard(lock_);
    const bool start = microphone && output && !isCallOver(call.status);
    place({call.id, AudioChannelKind::Microphone}, microphone, start);
    place({call.id, AudioChannelKind::Output}, output, start);
}

// Keeps a channel that already streams to the port; otherwise stops it and, when asked, starts anew.
void AudioStreamer::place(const Key& key, std::optional<uint16_t> port, bool start) {
    AudioChannel* current = find(key);
    if (current && port && current->port() == *port && !current->stats().stopped)
        return;
    if (current)
        current->stop();
    if (start)
        channels_.insert_or_assign(key, std::make_unique<AudioChannel>(*port, planFor(key)));
}

void AudioStreamer::stopCall(int32_t callId) {
    const std::scoped_lock guard(lock_);
    for (const auto kind : {AudioChannelKind::Microphone, AudioChannelKind::Output})
        if (AudioChannel* channel = find({callId, kind}))
            channel->stop();
}

void AudioStreamer::stopAll() {
    const std::scoped_lock guard(lock_);
    for (const auto& [key, channel] : channels_)
        channel->stop();
}

bool AudioStreamer::reconnect(int32_t callId, AudioChannelKind kind) {
    const std::scoped_lock guard(lock_);
    AudioChannel* channel = find({callId, kind});
    if (channel)
        channel->reconnect();
    return channel != nullptr;
}

bool AudioStreamer::connectAgain(int32_t callId, AudioChannelKind kind) {
    const std::scoped_lock guard(lock_);
    AudioChannel* channel = find({callId, kind});
    if (channel)
        channel->connectAgain();
    return channel != nullptr;
}

bool AudioStreamer::stop(int32_t callId, AudioChannelKind kind) {
    const std::scoped_lock guard(lock_);
    AudioChannel* channel = find({callId, kind});
    if (channel)
        channel->stop();
    return channel != nullptr;
}

std::optional<AudioChannelStats> AudioStreamer::stats(int32_t callId, AudioChannelKind kind) const {
    const std::scoped_lock guard(lock_);
    const AudioChannel* channel = find({callId, kind});
    return channel ? std::optional(channel->stats()) : std::nullopt;
}

std::vector<uint8_t> AudioStreamer::sentAudio(int32_t callId, AudioChannelKind kind) const {
    const std::scoped_lock guard(lock_);
    const AudioChannel* channel = find({callId, kind});
    return channel ? channel->sentAudio() : std::vector<uint8_t>();
}

AudioPlan AudioStreamer::planFor(const Key& key) const {
    const auto found = plans_.find(key);
    if (found != plans_.end())
        return found->second;
    AudioPlan plan;
    // Two different tones, so a mix of both channels shows which is which.
    plan.signal = AudioSignal::tone(key.second == AudioChannelKind::Microphone ? 440.0 : 660.0);
    return plan;
}

AudioChannel* AudioStreamer::find(const Key& key) const {
    const auto found = channels_.find(key);
    return found == channels_.end() ? nullptr : found->second.get();
}

} // namespace sim
