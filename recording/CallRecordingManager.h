#pragma once

#include "recording/Conference.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace skype {
class ISkype;
class SkypeProperties;
} // namespace skype

namespace recording {

class ICallRecordingManagerHandler;

// Turns one Skype client's calls into recordings: calls that run at the same time form one conference,
// which records into one MP3 (and its parts) and hands a call record to the handler when it stops.
class CallRecordingManager {
public:
    using Conference = recording::Conference;

    CallRecordingManager(std::shared_ptr<skype::ISkype> skype, ICallRecordingManagerHandler& handler,
                         skype::SkypeProperties& settings);
    // Stops a recording still running, so its file is complete and its call record handed on.
    ~CallRecordingManager();
    CallRecordingManager(const CallRecordingManager&) = delete;
    CallRecordingManager& operator=(const CallRecordingManager&) = delete;

    // A call reached STATUS INPROGRESS.
    void OnCallStarted(int32_t callId);
    // A call ended: finished, failed, or never ran (missed, refused, busy, cancelled).
    void OnCallFinished(int32_t callId);
    // Starts recording the conference that has a call in progress, if any.
    void startRecording();
    // Ends every conference normally, its calls and its recording; used when the client goes away.
    void stopAll();

    // The first files of the recordings being written now.
    [[nodiscard]] std::vector<std::filesystem::path> recordingsInProgress();
    // The conference with a call in progress, or null.
    [[nodiscard]] std::shared_ptr<Conference> conferenceInProgress();

private:
    [[nodiscard]] std::shared_ptr<Conference> conferenceHolding(int32_t callId);
    // The list as it is now; Skype requests run on the copy, outside the lock.
    [[nodiscard]] std::vector<std::shared_ptr<Conference>> snapshot();

    std::shared_ptr<skype::ISkype> skype_;
    ICallRecordingManagerHandler& handler_;
    std::mutex
        lock_; // guards the list; taken by the feedback and worker threads, never around Skype requests
    std::vector<std::shared_ptr<Conference>> conferences_;
    skype::SkypeProperties& settings_;
};

} // namespace recording
