#include "runtime/base64.h"

#include "runtime/pruntime_error.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace runtime {

namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t lineLength = 4096;
constexpr int8_t skipped = -1;
constexpr int8_t invalid = -2;
constexpr int8_t padding = -3;

constexpr std::array<int8_t, 256> makeDecodeTable() {
    std::array<int8_t, 256> table{};
    table.fill(invalid);
    for (size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<int8_t>(i);
    for (const char c : {'\n', '\r', ' ', '\t'})
        table[static_cast<unsigned char>(c)] = skipped;
    table['='] = padding;
    return table;
}

constexpr std::array<int8_t, 256> decodeTable = makeDecodeTable();

// Every full line, the last one included, is followed by a line feed; a partial last line is not.
void appendEncoded(std::string& out, size_t& lineFill, char c) {
    out += c;
    if (++lineFill == lineLength) {
        out += '\n';
        lineFill = 0;
    }
}

} // namespace

std::string base64Encode(std::string_view bytes) {
    const size_t characters = (bytes.size() + 2) / 3 * 4;
    std::string out;
    out.reserve(characters + characters / lineLength);
    size_t lineFill = 0;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t count = std::min<size_t>(3, bytes.size() - i);
        uint32_t group = 0;
        for (size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < count ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (size_t k = 0; k < 4; ++k) {
            const char c = k <= count ? alphabet[group >> (18 - 6 * k) & 0x3F] : '=';
            appendEncoded(out, lineFill, c);
        }
    }
    return out;
}

std::string base64Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    uint32_t bits = 0;
    int bitCount = 0;
    size_t characters = 0;
    for (const char c : text) {
        const int8_t value = decodeTable[static_cast<unsigned char>(c)];
        if (value == skipped)
            continue;
        if (value == padding)
            break;
        if (value == invalid)
            throw pruntime_error("base64 decode failure");
        ++characters;
        bits = (bits << 6 | static_cast<uint32_t>(value)) & 0xFFFFFF;
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            out += static_cast<char>(bits >> bitCount & 0xFF);
        }
    }
    // One character of a group carries only six bits: no byte can end there.
    if (characters % 4 == 1)
        throw pruntime_error("base64 decode failure");
    return out;
}

} // namespace runtime
