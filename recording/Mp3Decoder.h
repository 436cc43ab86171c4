#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

struct hip_global_struct;

namespace recording {

// PCM of both channels decoded from one stretch of MP3; a mono file fills only the left.
struct PcmBlock {
    std::vector<int16_t> left;
    std::vector<int16_t> right;
};

// Reads an MP3 file stretch by stretch through LAME's decoder, so that a long recording never lies in
// memory whole. A leading ID3v2 tag is skipped. Every failure raises an error that names the file.
class Mp3Decoder {
public:
    explicit Mp3Decoder(const std::filesystem::path& file);
    ~Mp3Decoder();
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    // Replaces the block with the next decoded samples; false once the file is used up.
    [[nodiscard]] bool next(PcmBlock& block);
    // Known once a block has come back; 0 before.
    [[nodiscard]] int32_t channels() const { return channels_; }
    [[nodiscard]] int32_t sampleRate() const { return sampleRate_; }

private:
    void decodeFrames(const uint8_t* bytes, size_t length, PcmBlock& block);

    std::filesystem::path file_;
    std::ifstream input_;
    hip_global_struct* hip_;
    int32_t channels_ = 0;
    int32_t sampleRate_ = 0;
};

} // namespace recording
