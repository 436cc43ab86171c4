#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace sim {

// Skype's call audio: signed 16-bit little-endian samples, one channel, 16000 per second.
inline constexpr uint32_t pcmSampleRate = 16000;
inline constexpr uint32_t pcmBytesPerSecond = pcmSampleRate * 2;

enum class SignalKind { Tone, Noise, Silence, Pcm };

// What a simulated call says on one channel: a synthesised signal, endless or of a given length, or fixed
// PCM (from a WAV file). Noise is a fixed pseudo-random sequence of its seed, so a test can render the same
// bytes again and compare.
struct AudioSignal {
    SignalKind kind = SignalKind::Tone;
    double frequency = 440.0;
    int16_t amplitude = 8000;
    uint32_t seed = 1;
    std::optional<std::chrono::milliseconds> duration; // nothing: endless (generated kinds only)
    std::shared_ptr<const std::vector<uint8_t>> pcm;   // the bytes of a Pcm signal

    [[nodiscard]] static AudioSignal
    tone(double frequency, std::optional<std::chrono::milliseconds> duration = {}, int16_t amplitude = 8000);
    [[nodiscard]] static AudioSignal noise(std::optional<std::chrono::milliseconds> duration = {},
                                           int16_t amplitude = 8000, uint32_t seed = 1);
    [[nodiscard]] static AudioSignal silence(std::optional<std::chrono::milliseconds> duration = {});
    [[nodiscard]] static AudioSignal fromPcm(std::vector<uint8_t> bytes);
    // Throws pruntime_error when the file cannot be read or is not mono 16 kHz 16-bit PCM.
    [[nodiscard]] static AudioSignal fromWav(const std::filesystem::path& file);

    // The length in bytes; nothing for an endless signal.
    [[nodiscard]] std::optional<uint64_t> byteCount() const;
    [[nodiscard]] uint8_t byteAt(uint64_t index) const;
    // Every byte of a finite signal; throws pruntime_error for an endless one.
    [[nodiscard]] std::vector<uint8_t> render() const;

private:
    [[nodiscard]] int16_t sampleAt(uint64_t index) const;
};

} // namespace sim
