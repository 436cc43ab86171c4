#include "recording/Lame.h"

#include "runtime/pruntime_error.h"

#include <lame/lame.h>

#include <utility>

namespace recording {

namespace {

constexpr int sampleRate = 16000;

void check(int result, const char* function) {
    if (result < 0)
        throw runtime::pruntime_error(function);
}

size_t checkedLength(int result, std::span<uint8_t> out, const char* function) {
    if (result < 0 || static_cast<size_t>(result) > out.size())
        throw runtime::pruntime_error(function);
    return static_cast<size_t>(result);
}

} // namespace

Lame::Lame(int32_t bitRateKbps, int32_t channels) : flags_(lame_init()), channels_(channels) {
    if (!flags_)
        throw runtime::pruntime_error("lame_init");
    try {
        check(lame_set_num_channels(flags_, channels), "lame_set_num_channels");
        check(lame_set_in_samplerate(flags_, sampleRate), "lame_set_in_samplerate");
        check(lame_set_out_samplerate(flags_, sampleRate), "lame_set_out_samplerate");
        check(lame_set_brate(flags_, bitRateKbps), "lame_set_brate");
        check(lame_set_quality(flags_, 5), "lame_set_quality");
        check(lame_init_params(flags_), "lame_init_params");
    } catch (...) {
        lame_close(flags_);
        throw;
    }
}

Lame::~Lame() {
    if (flags_)
        lame_close(flags_);
}

Lame::Lame(Lame&& other) noexcept
    : flags_(std::exchange(other.flags_, nullptr)), channels_(other.channels_) {}

size_t Lame::encode(std::span<const int16_t> samples, std::span<uint8_t> out) {
    // Mono: LAME reads the left channel only. LAME does not write to the samples it is given.
    const int result =
        channels_ == 1
            ? lame_encode_buffer(flags_, samples.data(), samples.data(), static_cast<int>(samples.size()),
                                 out.data(), static_cast<int>(out.size()))
            : lame_encode_buffer_interleaved(flags_, const_cast<int16_t*>(samples.data()),
                                             static_cast<int>(samples.size() / 2), out.data(),
                                             static_cast<int>(out.size()));
    return checkedLength(result, out, "lame_encode_buffer");
}

size_t Lame::flush(std::span<uint8_t> out) {
    return checkedLength(lame_encode_flush(flags_, out.data(), static_cast<int>(out.size())), out,
                         "lame_encode_flush");
}

void Lame::close() {
    if (flags_)
        check(lame_close(std::exchange(flags_, nullptr)), "lame_close");
}

} // namespace recording
