#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace recording {

// Length in whole seconds of a constant-bit-rate MPEG-2 Layer III file, or -1 when it cannot be measured.
[[nodiscard]] int32_t mp3_duration(const std::filesystem::path& path);
// The same length in milliseconds, or -1.
[[nodiscard]] int64_t mp3_duration_ms(const std::filesystem::path& path);

// Bytes taken by the ID3v2 tag at the start of the file, header and padding included; 0 without one.
[[nodiscard]] int64_t id3v2Length(std::ifstream& file);

} // namespace recording
