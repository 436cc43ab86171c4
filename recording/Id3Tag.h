#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace recording {

// The ID3v2 tag by which a recording describes itself to players and file managers. Texts are UTF-8 and
// are written as UTF-16, so that any name or note survives; empty fields are left out.
struct Id3Tag {
    std::string title;
    std::string artist;
    std::string album;
    std::string recordingTime; // "yyyy-MM-ddTHH:mm:ss"
    std::optional<int64_t> lengthMs;
    std::string track; // "N/total"
    std::string comment;
    std::string encoder;

    // The tag as LAME writes it. Throws pruntime_error naming the LAME function that refused a field.
    [[nodiscard]] std::vector<uint8_t> bytes() const;

    // Puts the tag in front of the file's audio in place of any earlier ID3v2 tag: the new file is written
    // beside the old one and renamed over it, so the recording stays whole whatever fails. Throws
    // pruntime_error, leaving the file as it was, when it cannot be read or the new one cannot be written.
    void writeTo(const std::filesystem::path& file) const;
};

} // namespace recording
