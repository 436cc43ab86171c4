#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace recording {

struct TranscriptOptions {
    std::filesystem::path model; // the folder of the speech model
    int32_t limitSeconds = 0;    // longer audio is not transcribed
    std::string partnerName;     // labels the right channel of a stereo recording
};

// Asked between blocks; true abandons the transcription.
using StopCheck = std::function<bool()>;

// What was said in an MP3 recording, one line per phrase in time order: "[00:12] hello there", or in a
// stereo recording (microphone left, the other side right) "[00:12] Me: hello there" and the partner's
// name for the right channel. Raises an error when the model is missing, the file cannot be decoded, the
// audio is longer than the limit or the check asked to stop.
[[nodiscard]] std::string transcribe(const std::filesystem::path& file, const TranscriptOptions& options,
                                     const StopCheck& stopped);

// The text file beside a recorded part that holds its transcript.
[[nodiscard]] std::filesystem::path transcriptFileOf(const std::filesystem::path& recording);

// "mm:ss", or "h:mm:ss" from an hour on.
[[nodiscard]] std::string offsetText(int64_t offsetMs);

} // namespace recording
