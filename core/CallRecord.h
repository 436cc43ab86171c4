#pragma once

#include "core/Chat.h"
#include "core/Contact.h"
#include "core/Participants.h"
#include "runtime/time.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace core {

enum class RecordingDecision : int32_t {
    Undecided = 0, // a new record
    Asking = 1,    // waiting for the user's call notes
    Store = 2,
    Declined = 3 // the user declined storing the call on the server
};

enum class CallDirection : int32_t { None = 0, Incoming = 1, Outgoing = 2 };

// One recorded call; built by the recorder, completed by the user's call notes, then shared read-only.
struct CallRecord {
    int32_t networkKey = 0; // of the core that hands it to storage
    int32_t callId = 0;     // the messenger's call number
    Participants participants;
    runtime::time startTime;
    Contact peer;
    std::vector<std::filesystem::path> recordingFiles; // one per recorded part
    int32_t durationSeconds = 0;
    ChatPtr chat; // the chat held during the call, if any
    std::wstring notes;
    std::string forwards; // empty means no forwarding
    // Set by the user's answer while the recordings queue polls it from the timer thread.
    std::atomic<RecordingDecision> recordingDecision = RecordingDecision::Undecided;
    CallDirection direction = CallDirection::None;
    bool flagged = false;
    std::string folder; // empty means the provider's default calls folder
    // What was said, per entry of the file list; an empty one, or none, means no transcript.
    std::vector<std::string> transcripts;
    // Set while the transcripts are being made, which the call's storage waits for.
    std::atomic<bool> transcribing = false;

    [[nodiscard]] std::string durationText() const;
    [[nodiscard]] std::string startTimeText() const;
};

using CallRecordPtr = std::shared_ptr<CallRecord>;
using CallRecordList = std::vector<CallRecordPtr>;

[[nodiscard]] CallRecordPtr newCallRecord(int32_t callId);

} // namespace core
