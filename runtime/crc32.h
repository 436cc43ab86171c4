#pragma once

#include <cstdint>

namespace runtime {

// The standard CRC-32 (IEEE 802.3) of the bytes up to the terminator; a null text gives 0.
[[nodiscard]] uint32_t crc32(const char* text);

} // namespace runtime
