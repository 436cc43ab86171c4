/*
 * Sorts a Skype client's calls into conferences and passes recording requests on to them. A
 * starting call joins the conference that has a call in progress or opens a new one, and a
 * conference leaves the list when its last call finishes. Starting a recording also posts notices
 * to the people in the calls. The list lock is held just to copy or change the list, while work on
 * the conferences runs on shared pointers from a snapshot.
 */
#include "recording/CallRecordingManager.h"

#include "core/TrayIndicator.h"
#include "recording/CallPartner.h"
#include "recording/RecordingNotice.h"
#include "runtime/log.h"
#include "skype/ICall.h"
#include "skype/IParticipant.h"
#include "skype/ISkype.h"

#include <algorithm>
#include <exception>

namespace recording {

namespace {

constexpr int32_t trayRecordingState = 2;

void postNoticeForCall(skype::ISkype& skype, skype::SkypeProperties& settings, int32_t callId) {
    const auto call = skype.call(std::to_string(callId));
    postRecordingNotice(skype, settings, partnerText(*call), call->type());
}

} // namespace

CallRecordingManager::CallRecordingManager(std::shared_ptr<skype::ISkype> skype,
                                           ICallRecordingManagerHandler& handler,
                                           skype::SkypeProperties& settings)
    : skype_(std::move(skype)), handler_(handler), settings_(settings) {}

CallRecordingManager::~CallRecordingManager() {
    stopAll();
}

void CallRecordingManager::OnCallStarted(int32_t callId) {
    // A call reported as started again is ignored, otherwise it would be listed twice and one
    // finish would not clear it.
    if (conferenceHolding(callId))
        return;
    if (const auto joined = conferenceInProgress()) {
        joined->addCall(callId);
        // Someone joining while the tray shows a recording must get the notice too, because
        // startRecording notified just the calls present at that time.
        if (core::TrayIndicator::instance().state() == trayRecordingState)
            postNoticeForCall(*skype_, settings_, callId);
        return;
    }
    // Listed before its first call is added, so a recording started once the call shows finds it.
    const auto opened = std::make_shared<Conference>(skype_, handler_, settings_);
    {
        std::scoped_lock lock(lock_);
        conferences_.push_back(opened);
    }
    opened->addCall(callId);
}

void CallRecordingManager::OnCallFinished(int32_t callId) {
    const auto conference = conferenceHolding(callId);
    if (!conference) {
        runtime::logError("CallRecordingManager::OnCallFinished() coudn't find call %d registered", callId);
        return;
    }
    // False means other calls still run, so the conference has to stay listed.
    if (!conference->removeCall(callId))
        return;
    // A closed conference is never used again; its ports and threads go with it.
    std::scoped_lock lock(lock_);
    std::erase(conferences_, conference);
}

void CallRecordingManager::startRecording() {
    try {
        const auto conference = conferenceInProgress();
        if (!conference)
            return;
        const auto callIds = conference->startRecording();
        for (const auto callId : callIds)
            postNoticeForCall(*skype_, settings_, callId);
        // Empty when the conference was already recording or had lost its calls, in which case
        // nobody is notified again.
        if (callIds.empty())
            return;
        // The other participants of the first call get their own notices; the local user is
        // skipped.
        const auto ownHandle = skype_->currentUserHandle();
        for (const auto& participant : skype_->call(std::to_string(callIds.front()))->participants())
            if (participant->handle() != ownHandle)
                postRecordingNotice(*skype_, settings_, participant->handle(), participant->callType());
    } catch (const std::exception& error) {
        // The error ends here, so a failed notice does not undo a recording that has already
        // started.
        runtime::logError("CallRecordingManager::startRecording() exception: %s", error.what());
    }
}

void CallRecordingManager::stopAll() {
    // The conferences stay listed but hold no calls afterwards, so a later lookup by call does not
    // match them.
    for (const auto& conference : snapshot())
        conference->endCalls();
}

std::vector<std::filesystem::path> CallRecordingManager::recordingsInProgress() {
    std::vector<std::filesystem::path> files;
    for (const auto& conference : snapshot())
        if (conference->isRecording())
            files.push_back(conference->outputFile());
    return files;
}

std::shared_ptr<CallRecordingManager::Conference> CallRecordingManager::conferenceInProgress() {
    for (const auto& conference : snapshot())
        if (conference->hasCallInProgress())
            return conference;
    return nullptr;
}

std::shared_ptr<CallRecordingManager::Conference> CallRecordingManager::conferenceHolding(int32_t callId) {
    for (const auto& conference : snapshot())
        if (conference->holds(callId))
            return conference;
    return nullptr;
}

std::vector<std::shared_ptr<CallRecordingManager::Conference>> CallRecordingManager::snapshot() {
    // The copied shared pointers keep each conference alive even if another thread erases it from
    // the list meanwhile.
    std::scoped_lock lock(lock_);
    return conferences_;
}

} // namespace recording
