#pragma once

#include "core/CallRecord.h"
#include "recording/Recorder.h"
#include "runtime/time.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace skype {
class ICall;
class ISkype;
class SkypeProperties;
} // namespace skype

namespace recording {

class ICallRecordingManagerHandler;

// Calls that run at the same time, recorded together. Its two audio ports listen for its whole life; it
// records between startRecording and stopRecording, possibly several times while its calls go on.
//
// The feedback thread adds and removes calls while the worker thread starts and stops the recording, so
// every field is guarded; Skype requests may run under the guard because their replies come in on the
// delegate thread, which never waits for it. The handler is called without it.
class Conference {
public:
    Conference(std::shared_ptr<skype::ISkype> skype, ICallRecordingManagerHandler& handler,
               skype::SkypeProperties& settings);
    ~Conference();
    Conference(const Conference&) = delete;
    Conference& operator=(const Conference&) = delete;

    // Adds a call; the first one opens the conference and decides its direction.
    void addCall(int32_t callId);
    // Removes a call; true when it was the last one, which closes the conference and stops its recording.
    bool removeCall(int32_t callId);
    [[nodiscard]] bool holds(int32_t callId);
    // Whether one of its calls is in progress by Skype's word.
    [[nodiscard]] bool hasCallInProgress();

    // Starts recording when it has calls and is not recording; the active calls when it started.
    [[nodiscard]] std::vector<int32_t> startRecording();
    // Stops a running recording and hands its call record to the handler; nothing otherwise.
    void stopRecording();
    // Skype is gone: its calls count as finished, so the conference closes and its recording stops.
    void endCalls();

    [[nodiscard]] bool isRecording();
    [[nodiscard]] std::filesystem::path outputFile();
    [[nodiscard]] runtime::time startTime();
    [[nodiscard]] core::CallDirection type();
    // Everyone of its active calls as Skype knows them now.
    [[nodiscard]] core::Participants partners();
    [[nodiscard]] uint16_t micPort() const { return recorder_.micPort(); }
    [[nodiscard]] uint16_t outputPort() const { return recorder_.outputPort(); }

private:
    [[nodiscard]] std::vector<int32_t> activeCallsCopy();
    [[nodiscard]] std::filesystem::path folder();
    void nameOutputFile(const std::filesystem::path& folder);
    void redirectAudio(const skype::ICall& call) const;
    void checkAudioPorts(std::stop_token stop, std::shared_ptr<skype::ICall> call);
    [[nodiscard]] bool isRedirected(const skype::ICall& call) const;
    [[nodiscard]] core::CallRecordPtr closeLocked(int32_t lastCallId);
    [[nodiscard]] core::CallRecordPtr stopLocked();
    [[nodiscard]] core::CallRecordPtr buildCallRecord();

    std::shared_ptr<skype::ISkype> skype_;
    std::mutex lock_;
    runtime::time startTime_;
    std::filesystem::path outputFile_;
    std::vector<int32_t> activeCalls_;
    std::vector<int32_t> allCalls_;
    Recorder recorder_;
    bool recording_ = false;
    ICallRecordingManagerHandler& handler_;
    std::jthread portCheck_;
    skype::SkypeProperties& settings_;
    core::CallDirection type_ = core::CallDirection::None;
    core::Participant firstPartner_; // kept for the call record when Skype cannot be asked any more
};

} // namespace recording
