#include "recording/mp3_duration.h"

#include "runtime/log.h"
#include "runtime/pruntime_error.h"

#include <array>
#include <fstream>

namespace recording {

namespace {

constexpr std::array<int32_t, 16> layer3BitRates = {0,  8,  16, 24,  32,  40,  48,  56,
                                                    64, 80, 96, 112, 128, 144, 160, 0};

std::array<uint8_t, 10> readAt(std::ifstream& file, std::streamoff offset, std::ios::seekdir from) {
    std::array<uint8_t, 10> bytes{};
    file.clear();
    file.seekg(offset, from);
    file.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
    return bytes;
}

} // namespace

int64_t id3v2Length(std::ifstream& file) {
    const auto header = readAt(file, 0, std::ios::beg);
    if (header[0] != 'I' || header[1] != 'D' || header[2] != '3')
        return 0;
    return ((header[6] & 0x7F) << 21 | (header[7] & 0x7F) << 14 | (header[8] & 0x7F) << 7 |
            (header[9] & 0x7F)) +
           10;
}

namespace {

// Bytes times 8 over kbit/s gives milliseconds; whole seconds are the same division by 1000 more.
int64_t measure(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        throw runtime::pruntime_error("cannot open MP3 file");
    int64_t size = file.tellg();
    if (size >= 128) {
        const auto tail = readAt(file, -128, std::ios::end);
        if (tail[0] == 'T' && tail[1] == 'A' && tail[2] == 'G')
            size -= 128;
    }
    const int64_t start = id3v2Length(file);
    size -= start;
    const auto frame = readAt(file, start, std::ios::beg);
    const int32_t bitRate = layer3BitRates[frame[2] >> 4];
    if (bitRate == 0 || size < 0)
        throw runtime::pruntime_error("cannot detect bitrate");
    return size * 8 / bitRate;
}

} // namespace

int32_t mp3_duration(const std::filesystem::path& path) {
    const int64_t milliseconds = mp3_duration_ms(path);
    return milliseconds < 0 ? -1 : static_cast<int32_t>(milliseconds / 1000);
}

int64_t mp3_duration_ms(const std::filesystem::path& path) {
    try {
        return measure(path);
    } catch (const std::exception& error) {
        runtime::logError("mp3_duration() exception: %s", error.what());
    } catch (...) {
        runtime::logError("mp3_duration() unknown exception");
    }
    return -1;
}

} // namespace recording
