#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace sim {

// The samples of a RIFF WAVE file holding mono 16 kHz 16-bit PCM, the format Skype streams. Throws
// pruntime_error naming the file when it cannot be read, is not a WAVE file or holds another format.
[[nodiscard]] std::vector<uint8_t> readWavPcm(const std::filesystem::path& file);

} // namespace sim
