#pragma once

#include "recording/Encoder.h"
#include "runtime/time.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace skype_testing {

// A real MP3 of that many seconds of silence, as the recorder writes them.
inline void writeMp3(const std::filesystem::path& file, int32_t seconds) {
    recording::Encoder encoder(file, 0, 20971519);
    const std::vector<int16_t> silence(static_cast<std::size_t>(seconds) * 16000);
    encoder.encode(silence);
    encoder.close();
}

// The file name a recording of that start and partner gets, with " NN" for a further part.
[[nodiscard]] inline std::string recordingName(const runtime::time& start, const std::string& partner,
                                               const std::string& part = {}) {
    return start.format(runtime::time::fileNameForm) + " with " + partner + (part.empty() ? "" : " " + part) +
           ".mp3";
}

} // namespace skype_testing
