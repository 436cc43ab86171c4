#include "recording/mp3_duration.h"

#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>

#include <fstream>

namespace recording {
namespace {

// An MPEG-2 Layer III frame header with the given bit-rate index, padded out with zeros.
std::string frames(uint8_t bitRateIndex, size_t size) {
    std::string data(size, '\0');
    data[0] = '\xFF';
    data[1] = '\xF3';
    data[2] = static_cast<char>(bitRateIndex << 4 | 0x08);
    return data;
}

// An ID3v2 tag whose header announces `announced` bytes after it, followed by `present` bytes.
std::string id3v2(size_t announced, size_t present) {
    std::string tag("ID3\x03\x00\x00", 6);
    for (const int shift : {21, 14, 7, 0})
        tag += static_cast<char>((announced >> shift) & 0x7F);
    return tag + std::string(present, '\0');
}

std::string id3v2(size_t totalLength) {
    return id3v2(totalLength - 10, totalLength - 10);
}

TEST(Mp3DurationTest, MeasuresConstantBitRateFiles) {
    const struct {
        const char* name;
        std::string content;
        int32_t seconds;
        int64_t milliseconds;
    } rows[] = {
        {"bare frames", frames(4, 400000), 100, 100000},
        {"after a 1000-byte ID3v2 tag", id3v2(1000) + frames(4, 400000), 100, 100000},
        {"before an ID3v1 tag", frames(4, 400000) + "TAG" + std::string(125, ' '), 100, 100000},
        {"both tags, 160 kbit/s", id3v2(4096) + frames(14, 200000) + "TAG" + std::string(125, 'x'), 10,
         10000},
        {"partial seconds round down", frames(1, 1999), 1, 1999},
        {"no bit rate in the header", frames(0, 4000), -1, -1},
        {"the free-format index", frames(15, 4000), -1, -1},
        {"a tag larger than the file", id3v2(1 << 20, 0) + frames(4, 10), -1, -1},
    };
    testing_support::temp_dir folder;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto file = folder / "x.mp3";
        std::ofstream(file, std::ios::binary) << row.content;
        EXPECT_EQ(mp3_duration(file), row.seconds);
        EXPECT_EQ(mp3_duration_ms(file), row.milliseconds);
    }
}

TEST(Mp3DurationTest, AMissingFileIsMinusOne) {
    testing_support::temp_dir folder;
    EXPECT_EQ(mp3_duration(folder / "absent.mp3"), -1);
}

} // namespace
} // namespace recording
