#pragma once

#include "runtime/time.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace recording {

// The call number of every recorded call, also of one read back from its file names: the Message-Ids of
// its mails carry it, so that both find the same stored mails.
inline constexpr int32_t recordedCallId = 5;

// What a recording's file name tells: "<start> with <participant>[ <part>]".
struct RecordingName {
    runtime::time start;
    std::string participant;
    std::optional<int> part;
};

// "<folder>/<start %Y-%m-%d %H.%M.%S> with <partner>.mp3"; a "/" in the partner reads "[slash]" and a ":"
// reads "_", so a handle can never leave the folder.
[[nodiscard]] std::filesystem::path recordingFileName(const std::filesystem::path& folder,
                                                      const runtime::time& start, std::string partner);

// Parses a file name without its extension; nothing when it is not a recording's name.
[[nodiscard]] std::optional<RecordingName> parseRecordingName(std::string_view name);

// Orders file names by their text without the extension, so a recording's first file comes before its parts.
[[nodiscard]] bool recordingNameLess(std::string_view a, std::string_view b);

} // namespace recording
