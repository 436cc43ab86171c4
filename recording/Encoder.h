#pragma once

#include "recording/AudioSink.h"
#include "recording/Lame.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace recording {

// Encodes 16 kHz PCM, mono or stereo, to MP3 files, starting a new part (" 01", " 02", … before the
// extension) when the current file approaches the size limit, so each part fits one mail message.
class Encoder final : public AudioSink {
public:
    static constexpr size_t bufferSize = 0x24000;
    static constexpr uint32_t splitMargin = 0x48000;

    Encoder(std::filesystem::path file, int32_t quality, int32_t sizeLimit, int32_t channels = 1);
    ~Encoder() override;

    void encode(std::span<const int16_t> samples) override;
    void close() override;
    [[nodiscard]] const std::vector<std::filesystem::path>& files() const override { return files_; }

    // Constant bit rate in kbit/s of a recording quality setting; stereo takes twice the mono rate, so
    // each side keeps the quality chosen.
    [[nodiscard]] static int32_t bitRate(int32_t quality, int32_t channels = 1);
    // The name of part `part` of a recording whose first file is `first`.
    [[nodiscard]] static std::filesystem::path partName(const std::filesystem::path& first, unsigned part);

private:
    struct file_closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    void open(const std::filesystem::path& file);
    void write(size_t length);
    void finishFile();
    void splitWhenDue();

    Lame lame_;
    std::vector<uint8_t> buffer_;
    std::unique_ptr<std::FILE, file_closer> file_;
    std::vector<std::filesystem::path> files_;
    unsigned part_ = 0;
    uint32_t written_ = 0;
    uint32_t sizeLimit_;
};

} // namespace recording
