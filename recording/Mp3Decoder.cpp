#include "recording/Mp3Decoder.h"

#include "recording/mp3_duration.h"
#include "runtime/pruntime_error.h"

#include <lame/lame.h>

#include <array>

namespace recording {

namespace {

constexpr size_t readSize = 16384;
constexpr size_t frameSamples = 1152; // the most one MP3 frame holds per channel

// LAME's decoder reports through printf-style callbacks; the caller's error says what went wrong.
void quiet(const char*, va_list) {}

} // namespace

Mp3Decoder::Mp3Decoder(const std::filesystem::path& file)
    : file_(file), input_(file, std::ios::binary), hip_(hip_decode_init()) {
    if (!hip_)
        throw runtime::pruntime_error("hip_decode_init");
    hip_set_errorf(hip_, quiet);
    hip_set_debugf(hip_, quiet);
    hip_set_msgf(hip_, quiet);
    if (!input_) {
        hip_decode_exit(hip_);
        throw runtime::pruntime_error(runtime::formatText("cannot read '%s'", file.c_str()));
    }
    input_.seekg(id3v2Length(input_));
}

Mp3Decoder::~Mp3Decoder() {
    hip_decode_exit(hip_);
}

bool Mp3Decoder::next(PcmBlock& block) {
    block.left.clear();
    block.right.clear();
    std::array<uint8_t, readSize> bytes{};
    while (block.left.empty() && input_) {
        input_.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
        decodeFrames(bytes.data(), static_cast<size_t>(input_.gcount()), block);
    }
    if (input_.bad())
        throw runtime::pruntime_error(runtime::formatText("cannot read '%s'", file_.c_str()));
    return !block.left.empty();
}

// The first call takes the bytes; each further call with none hands out one more buffered frame.
void Mp3Decoder::decodeFrames(const uint8_t* bytes, size_t length, PcmBlock& block) {
    std::array<short, frameSamples> left{};
    std::array<short, frameSamples> right{};
    mp3data_struct header{};
    auto* input = const_cast<unsigned char*>(bytes);
    for (;;) {
        const int samples = hip_decode1_headers(hip_, input, length, left.data(), right.data(), &header);
        if (samples < 0)
            throw runtime::pruntime_error(
                runtime::formatText("'%s' is not a readable MP3 file", file_.c_str()));
        if (samples == 0 && length == 0)
            return;
        length = 0;
        if (header.header_parsed) {
            channels_ = header.stereo;
            sampleRate_ = header.samplerate;
        }
        block.left.insert(block.left.end(), left.begin(), left.begin() + samples);
        if (channels_ == 2)
            block.right.insert(block.right.end(), right.begin(), right.begin() + samples);
    }
}

} // namespace recording
