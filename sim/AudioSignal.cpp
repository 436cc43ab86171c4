#include "sim/AudioSignal.h"

#include "runtime/pruntime_error.h"
#include "sim/WavFile.h"

#include <cmath>
#include <numbers>

namespace sim {
namespace {

// SplitMix64: a cheap, well-mixed hash, so noise sample n needs no state of the samples before it.
uint64_t mix(uint64_t value) {
    value += 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

} // namespace

AudioSignal AudioSignal::tone(double frequency, std::optional<std::chrono::milliseconds> duration,
                              int16_t amplitude) {
    AudioSignal signal;
    signal.frequency = frequency;
    signal.duration = duration;
    signal.amplitude = amplitude;
    return signal;
}

AudioSignal AudioSignal::noise(std::optional<std::chrono::milliseconds> duration, int16_t amplitude,
                               uint32_t seed) {
    AudioSignal signal;
    signal.kind = SignalKind::Noise;
    signal.duration = duration;
    signal.amplitude = amplitude;
    signal.seed = seed;
    return signal;
}

AudioSignal AudioSignal::silence(std::optional<std::chrono::milliseconds> duration) {
    AudioSignal signal;
    signal.kind = SignalKind::Silence;
    signal.duration = duration;
    return signal;
}

AudioSignal AudioSignal::fromPcm(std::vector<uint8_t> bytes) {
    AudioSignal signal;
    signal.kind = SignalKind::Pcm;
    signal.pcm = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    return signal;
}

AudioSignal AudioSignal::fromWav(const std::filesystem::path& file) {
    return fromPcm(readWavPcm(file));
}

std::optional<uint64_t> AudioSignal::byteCount() const {
    if (kind == SignalKind::Pcm)
        return pcm ? pcm->size() : 0;
    if (!duration)
        return std::nullopt;
    return static_cast<uint64_t>(duration->count()) * pcmSampleRate / 1000 * 2;
}

uint8_t AudioSignal::byteAt(uint64_t index) const {
    if (kind == SignalKind::Pcm)
        return (*pcm)[index];
    const auto sample = static_cast<uint16_t>(sampleAt(index / 2));
    return static_cast<uint8_t>(index % 2 == 0 ? sample & 0xff : sample >> 8);
}

int16_t AudioSignal::sampleAt(uint64_t index) const {
    switch (kind) {
    case SignalKind::Tone: {
        const double phase = 2.0 * std::numbers::pi * frequency * static_cast<double>(index) / pcmSampleRate;
        return static_cast<int16_t>(std::lround(amplitude * std::sin(phase)));
    }
    case SignalKind::Noise: {
        const auto range = static_cast<uint64_t>(2 * amplitude + 1);
        return static_cast<int16_t>(static_cast<int64_t>(mix((uint64_t{seed} << 40) ^ index) % range) -
                                    amplitude);
    }
    default:
        return 0;
    }
}

std::vector<uint8_t> AudioSignal::render() const {
    const auto count = byteCount();
    if (!count)
        throw runtime::pruntime_error("an endless signal cannot be rendered");
    if (kind == SignalKind::Pcm)
        return *pcm;
    std::vector<uint8_t> bytes(*count);
    for (uint64_t index = 0; index < *count; ++index)
        bytes[index] = byteAt(index);
    return bytes;
}

} // namespace sim
