#pragma once

#include <cstdint>
#include <span>

struct lame_global_struct;

namespace recording {

// The LAME encoder state for 16 kHz PCM, mono or stereo, at a constant bit rate. Every failing call raises
// an error named after the LAME function.
class Lame {
public:
    Lame(int32_t bitRateKbps, int32_t channels);
    ~Lame();
    Lame(Lame&& other) noexcept;
    Lame& operator=(Lame&&) = delete;
    Lame(const Lame&) = delete;
    Lame& operator=(const Lame&) = delete;

    // Each returns the number of MP3 bytes placed in `out`. Stereo samples come in left/right pairs.
    [[nodiscard]] size_t encode(std::span<const int16_t> samples, std::span<uint8_t> out);
    [[nodiscard]] size_t flush(std::span<uint8_t> out);
    // Releases the state; raises "lame_close" when LAME reports a failure.
    void close();

private:
    lame_global_struct* flags_;
    int32_t channels_;
};

} // namespace recording
