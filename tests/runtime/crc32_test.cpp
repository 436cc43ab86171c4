#include "runtime/crc32.h"

#include <gmock/gmock.h>

using runtime::crc32;

namespace {

TEST(Crc32Test, ComputesStandardChecksumUpToTerminator) {
    const struct {
        const char* text;
        uint32_t crc;
    } rows[] = {
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {"a", 0xE8B7BE43u},
        {"", 0u},
        {"123456789\0tail", 0xCBF43926u},
    };
    for (const auto& row : rows)
        EXPECT_EQ(crc32(row.text), row.crc) << row.text;
}

TEST(Crc32Test, NullTextGivesZero) {
    EXPECT_EQ(crc32(nullptr), 0u);
}

} // namespace
