#pragma once

#include "core/CallRecord.h"

#include <filesystem>

namespace skype {

// What a call record knows of its recording beyond the file name (the participants' names, the call's
// direction and length, the user's notes, star, label and forward addresses), kept in a small file beside
// the recording's first MP3 file, readable by its owner only. A recording stored later, after the mailbox
// was away or the program restarted, is then stored as it would have been at once.
class RecordingDetails {
public:
    // The hidden file beside the recording file that holds its details.
    [[nodiscard]] static std::filesystem::path fileOf(const std::filesystem::path& recording);

    // Throws pruntime_error when the file cannot be written.
    static void keep(const core::CallRecord& call);
    // Fills in what the details file beside the call's first recording file holds; false, with the call
    // unchanged, when there is none or it cannot be read.
    [[nodiscard]] static bool restore(core::CallRecord& call);
};

} // namespace skype
