/*
 * Runs one conference from its first call to its last and records it on request. Starting names
 * the output file, starts the recorder, points the call's audio at the recorder's ports and
 * launches a thread that watches for a while whether they stay set. Stopping ends that thread,
 * then the recorder, and builds the call record. One lock guards the call lists and the recording
 * state. Finished records go to the handler after the lock is released, so the handler may call
 * back into the conference.
 */
#include "recording/Conference.h"

#include "core/TrayIndicator.h"
#include "recording/CallParticipants.h"
#include "recording/CallPartner.h"
#include "recording/ICallRecordingManagerHandler.h"
#include "recording/RecordingFolders.h"
#include "recording/RecordingName.h"
#include "runtime/log.h"
#include "runtime/time_span.h"
#include "skype/ICall.h"
#include "skype/ISkype.h"
#include "skype/SkypeProperties.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <optional>
#include <string>

namespace recording {

namespace {

constexpr auto portCheckPeriod = std::chrono::milliseconds(50);
// With a check each 50 ms this allows about 200 checks at most.
constexpr auto portCheckLimit = std::chrono::seconds(10);

[[nodiscard]] core::CallDirection directionOf(skype::CallType type) {
    switch (type) {
    case skype::CallType::IncomingPstn:
    case skype::CallType::IncomingP2p:
        return core::CallDirection::Incoming;
    case skype::CallType::OutgoingPstn:
    case skype::CallType::OutgoingP2p:
        return core::CallDirection::Outgoing;
    default:
        return core::CallDirection::None;
    }
}

// Waits one period; false when the thread is asked to stop meanwhile.
[[nodiscard]] bool pause(std::stop_token stop) {
    std::mutex idle;
    std::condition_variable_any wake;
    // The predicate stays false, so the wait ends by the timeout or by a stop request, never by an
    // early wake-up.
    std::unique_lock lock(idle);
    (void)wake.wait_for(lock, stop, portCheckPeriod, [] { return false; });
    return !stop.stop_requested();
}

// No port at all is not another program's port: Skype clears the devices while it moves a call's audio.
[[nodiscard]] bool differs(const std::optional<std::string>& reported, uint16_t expected) {
    // With 5000 expected, a report of "6000" differs, while "5000", "0" and no report do not.
    return reported && *reported != std::to_string(expected) && *reported != "0";
}

} // namespace

Conference::Conference(std::shared_ptr<skype::ISkype> skype, ICallRecordingManagerHandler& handler,
                       skype::SkypeProperties& settings)
    : skype_(std::move(skype)), handler_(handler), settings_(settings) {}

Conference::~Conference() = default;

void Conference::addCall(int32_t callId) {
    std::scoped_lock lock(lock_);
    runtime::logInfo("call %d started", callId);
    activeCalls_.push_back(callId);
    // This list keeps calls that have ended, so the call record can name everyone who took part.
    allCalls_.push_back(callId);
    if (activeCalls_.size() != 1)
        return;
    // Just a call that finds no other active one sets the direction; calls joining later leave it
    // alone.
    type_ = directionOf(skype_->call(std::to_string(callId))->type());
    runtime::logInfo("conference opened, id: %d, type: %d", callId, static_cast<int>(type_));
    core::TrayIndicator::instance().setCallActive(true);
}

bool Conference::removeCall(int32_t callId) {
    core::CallRecordPtr finished;
    {
        std::scoped_lock lock(lock_);
        const auto found = std::find(activeCalls_.begin(), activeCalls_.end(), callId);
        // An unknown call reports false, as if calls remained, so the caller does not drop the
        // conference because of it.
        if (found == activeCalls_.end())
            return false;
        runtime::logInfo("call %d finished", callId);
        activeCalls_.erase(found);
        if (!activeCalls_.empty())
            return false;
        finished = closeLocked(callId);
    }
    if (finished)
        handler_.onRecordingFinished(finished);
    return true;
}

void Conference::endCalls() {
    core::CallRecordPtr finished;
    {
        std::scoped_lock lock(lock_);
        // Without active calls the conference is already closed, and there is at most a recording
        // left to stop.
        if (activeCalls_.empty()) {
            finished = stopLocked();
        } else {
            const int32_t lastCall = activeCalls_.back();
            activeCalls_.clear();
            finished = closeLocked(lastCall);
        }
    }
    if (finished)
        handler_.onRecordingFinished(finished);
}

core::CallRecordPtr Conference::closeLocked(int32_t lastCallId) {
    runtime::logInfo("conference closed, id: %d", lastCallId);
    core::TrayIndicator::instance().setCallActive(false);
    return stopLocked();
}

bool Conference::holds(int32_t callId) {
    std::scoped_lock lock(lock_);
    return std::find(activeCalls_.begin(), activeCalls_.end(), callId) != activeCalls_.end();
}

bool Conference::hasCallInProgress() {
    // Works on a copy so that the lock is not held during the Skype requests.
    for (const auto callId : activeCallsCopy())
        if (skype_->call(std::to_string(callId))->status() == skype::CallStatus::InProgress)
            return true;
    return false;
}

std::vector<int32_t> Conference::activeCallsCopy() {
    std::scoped_lock lock(lock_);
    return activeCalls_;
}

std::vector<int32_t> Conference::startRecording() {
    std::scoped_lock lock(lock_);
    // An empty answer tells the caller that nothing was started, also when a recording is already
    // running.
    if (activeCalls_.empty() || recording_)
        return {};
    const auto call = skype_->call(std::to_string(activeCalls_.front()));
    startTime_ = runtime::time::now();
    // Read now because Skype may no longer answer when the record is built.
    firstPartner_ = {partnerText(*call), call->partnerDisplayName(), {}};
    // Needs the start time and the first partner set above, as both go into the name.
    nameOutputFile(folder());
    recorder_.start(outputFile_, settings_.getQuality(), settings_.getMailServer().recordingLimit,
                    settings_.isRecordStereo());
    recording_ = true;
    core::TrayIndicator::instance().setRecording(true);
    runtime::logInfo("Recorder::Set Capture Ports: mic=%d out=%d", recorder_.micPort(),
                     recorder_.outputPort());
    redirectAudio(*call);
    // The thread shares ownership of the call, so the call object outlives this method for as long
    // as it is watched.
    portCheck_ = std::jthread([this, call](std::stop_token stop) { checkAudioPorts(stop, call); });
    return activeCalls_;
}

void Conference::nameOutputFile(const std::filesystem::path& folder) {
    outputFile_ = recordingFileName(folder, startTime_, firstPartner_.identifier);
    // Names go by the second: a recording started again at once must not overwrite the one before.
    while (std::filesystem::exists(outputFile_)) {
        // The start time moves with the name, so record and file agree: if the names for 12:00:05
        // and 12:00:06 exist, the recording counts as started at 12:00:07.
        startTime_ = startTime_.add(runtime::time_span(1, 0));
        outputFile_ = recordingFileName(folder, startTime_, firstPartner_.identifier);
    }
}

std::filesystem::path Conference::folder() {
    // Either condition is enough to record straight into the user's own folder; otherwise the file
    // goes to the temporary one.
    if (settings_.isRecordLocally() || settings_.getMailServer().provider == core::MailProvider::Offline)
        return recordingsFolder(settings_, skype_->currentUserHandle());
    return temporaryRecordingsFolder();
}

void Conference::redirectAudio(const skype::ICall& call) const {
    call.setCaptureMicPort(recorder_.micPort());
    call.setOutputPort(recorder_.outputPort());
}

// Runs on its own thread without taking the lock, which stopLocked relies on when it waits for
// this thread.
void Conference::checkAudioPorts(std::stop_token stop, std::shared_ptr<skype::ICall> call) {
    runtime::logInfo("Recorder::check_audio_ports(): ENTER");
    const auto end = std::chrono::steady_clock::now() + portCheckLimit;
    try {
        while (std::chrono::steady_clock::now() < end && pause(stop)) {
            if (!isRedirected(*call))
                continue;
            runtime::logWarning("Recorder::check_audio_ports(): redirection!");
            // The restart comes first because redirectAudio asks the recorder for its ports, and
            // Skype must be told the ones valid after it.
            recorder_.restart();
            redirectAudio(*call);
        }
    } catch (const std::exception&) {
        // The call is gone or Skype stopped answering: nothing left to watch.
    }
    runtime::logInfo("Recorder::check_audio_ports(): EXIT");
}

bool Conference::isRedirected(const skype::ICall& call) const {
    return differs(call.findCaptureMicPort(), recorder_.micPort()) ||
           differs(call.findOutputDevice(skype::DeviceType::Port), recorder_.outputPort());
}

void Conference::stopRecording() {
    core::CallRecordPtr finished;
    {
        std::scoped_lock lock(lock_);
        finished = stopLocked();
    }
    if (finished)
        handler_.onRecordingFinished(finished);
}

core::CallRecordPtr Conference::stopLocked() {
    // Makes stopping repeatable: a recording yields its call record once, and later calls get
    // null.
    if (!recording_)
        return nullptr;
    // Assigning an empty thread requests a stop and joins the old one. It has to happen before the
    // recorder stops, or the check could restart the recorder afterwards. Joining under the lock
    // cannot deadlock because the check never takes it.
    portCheck_ = {};
    recorder_.stop();
    recording_ = false;
    core::TrayIndicator::instance().setRecording(false);
    return buildCallRecord();
}

core::CallRecordPtr Conference::buildCallRecord() {
    auto call = core::newCallRecord(recordedCallId);
    call->startTime = startTime_;
    call->recordingFiles = recorder_.files();
    // Microseconds cut down to whole seconds: 61,900,000 becomes 61.
    call->durationSeconds = static_cast<int32_t>(recorder_.length().count() / 1000 / 1000);
    call->participants = callParticipants(*skype_, allCalls_, firstPartner_);
    call->direction = type_;
    return call;
}

core::Participants Conference::partners() {
    // Asks about the calls active now, not those that have left, and has no remembered partner to
    // fall back on.
    return callParticipants(*skype_, activeCallsCopy(), {});
}

bool Conference::isRecording() {
    std::scoped_lock lock(lock_);
    return recording_;
}

std::filesystem::path Conference::outputFile() {
    std::scoped_lock lock(lock_);
    return outputFile_;
}

runtime::time Conference::startTime() {
    std::scoped_lock lock(lock_);
    return startTime_;
}

core::CallDirection Conference::type() {
    std::scoped_lock lock(lock_);
    return type_;
}

} // namespace recording
