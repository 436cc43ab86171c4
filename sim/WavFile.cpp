#include "sim/WavFile.h"

#include "runtime/pruntime_error.h"
#include "sim/AudioSignal.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

namespace sim {
namespace {

uint32_t littleEndian(const std::vector<uint8_t>& bytes, std::size_t offset, std::size_t size) {
    uint32_t value = 0;
    for (std::size_t index = 0; index < size; ++index)
        value |= static_cast<uint32_t>(bytes[offset + index]) << (8 * index);
    return value;
}

bool hasTag(const std::vector<uint8_t>& bytes, std::size_t offset, std::string_view tag) {
    return bytes.size() >= offset + tag.size() &&
           std::equal(tag.begin(), tag.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

struct Chunk {
    std::size_t offset; // of the chunk's data
    std::size_t size;
};

// The chunk with this tag among the chunks after the RIFF header; chunks are padded to even sizes.
std::optional<Chunk> findChunk(const std::vector<uint8_t>& bytes, std::string_view tag) {
    std::size_t offset = 12;
    while (offset + 8 <= bytes.size()) {
        const std::size_t size = littleEndian(bytes, offset + 4, 4);
        if (hasTag(bytes, offset, tag))
            return Chunk{offset + 8, std::min(size, bytes.size() - offset - 8)};
        offset += 8 + size + size % 2;
    }
    return std::nullopt;
}

} // namespace

std::vector<uint8_t> readWavPcm(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        throw runtime::pruntime_error(runtime::formatText("cannot open WAV file '%s'", file.c_str()));
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(stream),
                                     std::istreambuf_iterator<char>()};
    if (!hasTag(bytes, 0, "RIFF") || !hasTag(bytes, 8, "WAVE"))
        throw runtime::pruntime_error(runtime::formatText("not a WAV file: '%s'", file.c_str()));
    const auto format = findChunk(bytes, "fmt ");
    const auto data = findChunk(bytes, "data");
    if (!format || format->size < 16 || !data)
        throw runtime::pruntime_error(
            runtime::formatText("WAV file without format or data: '%s'", file.c_str()));
    const uint32_t encoding = littleEndian(bytes, format->offset, 2);
    const uint32_t channels = littleEndian(bytes, format->offset + 2, 2);
    const uint32_t rate = littleEndian(bytes, format->offset + 4, 4);
    const uint32_t bits = littleEndian(bytes, format->offset + 14, 2);
    if (encoding != 1 || channels != 1 || rate != pcmSampleRate || bits != 16)
        throw runtime::pruntime_error(
            runtime::formatText("unsupported WAV format in '%s': encoding %u, %u channel(s), %u Hz, %u bits "
                                "(need PCM, mono, 16000 Hz, "
                                "16 bits)",
                                file.c_str(), encoding, channels, rate, bits));
    const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(data->offset);
    return {begin, begin + static_cast<std::ptrdiff_t>(data->size - data->size % 2)};
}

} // namespace sim
