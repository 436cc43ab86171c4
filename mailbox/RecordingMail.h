#pragma once

#include "core/CallRecord.h"
#include "mailbox/MailHeaderText.h"
#include "runtime/time.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace mailbox {

// One file of a call recording as its mail presents it.
struct RecordingFile {
    size_t index = 0; // position in the call's file list, from 0
    std::filesystem::path path;
    runtime::time start;
    int32_t measuredSeconds = 0; // -1 when the file could not be measured
    int32_t shownSeconds = 0;    // the measured length, or the whole call's when none was measured
};

// Length of a recording file in whole seconds, -1 when it cannot be measured.
using MeasureDuration = std::function<int32_t(const std::filesystem::path&)>;

// The mails that store a call recording, one per recorded file: an HTML text with the call's
// participants, notes and the chat held during the file, and the MP3 file attached.
class RecordingMail {
public:
    RecordingMail(const core::CallRecord& call, std::string ownerAddress, ContactAddress contactAddress);

    // The files that get a mail; each starts where the one before it ended. Empty entries (parts missing
    // from the history) get no mail but keep their place in the numbering.
    [[nodiscard]] std::vector<RecordingFile> files(const MeasureDuration& measure) const;

    // Carries the measured length unchanged, so that a later save of the same file finds it again.
    [[nodiscard]] std::string messageId(const RecordingFile& file) const;
    [[nodiscard]] std::string subject(const RecordingFile& file) const;
    [[nodiscard]] std::string html(const RecordingFile& file) const;
    // The mail with the file attached and the From line in front; throws pruntime_error when the file
    // cannot be read.
    [[nodiscard]] std::string mimeText(const RecordingFile& file) const;

private:
    [[nodiscard]] std::string typeText() const;

    const core::CallRecord& call_; // outlives this: the saver holds the shared record
    std::string ownerAddress_;
    std::string fromText_;
    std::string baseSubject_;
    std::string notes_; // UTF-8
};

} // namespace mailbox
