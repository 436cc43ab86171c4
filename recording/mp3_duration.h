#pragma once

#include <cstdint>
#include <filesystem>

namespace recording {

// Length in whole seconds of a constant-bit-rate MPEG-2 Layer III file, or -1 when it cannot be measured.
[[nodiscard]] int32_t mp3_duration(const std::filesystem::path& path);

} // namespace recording
