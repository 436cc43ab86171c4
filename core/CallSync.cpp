#include "core/CallSync.h"

#include "core/CoreFsm.h"
#include "core/History.h"
#include "core/OnTrack.h"
#include "core/Properties.h"
#include "runtime/log.h"

namespace core {

void CallSync::start() {
    core().gui().showProgress(0);
    const runtime::time bookmark = core().properties().getCallBookmark();
    total_ = core().history().getCallCount(bookmark);
    runtime::logNotice("start call synchronization: %d calls after %s...", total_,
                       timeText(bookmark).c_str());
    outstanding_ = sendNextCall(bookmark);
    if (outstanding_ != 0)
        return;
    finish();
    core().machine().changeState(OnTrack::stateId);
}

bool CallSync::callSaved(SaveCallAckEvent& event) {
    countSaved(*event.call);
    if (--outstanding_ > 0)
        return true;
    runtime::logInfo("call saved");
    outstanding_ = sendNextCall(event.call->startTime);
    if (outstanding_ > 0)
        return true;
    finish();
    return false;
}

int32_t CallSync::sendNextCall(runtime::time from) {
    for (;;) {
        const CallRecordList calls = core().history().getCalls(from, 1);
        if (calls.empty())
            return 0;
        const CallRecordPtr& call = calls.front();
        if (storeRecording(call))
            return 1;
        countSaved(*call);
        // A history that hands back a call not after the bookmark would otherwise keep this loop going.
        if (call->startTime <= from)
            return 0;
        from = call->startTime;
    }
}

void CallSync::countSaved(const CallRecord& call) {
    ++saved_;
    advanceCallBookmark(call.startTime);
    progress_.report(core().gui(), SyncProgress::share(saved_, total_, 100));
}

void CallSync::finish() {
    core().history().reset();
    progress_.report(core().gui(), 100);
    runtime::logNotice("call history synchronization done");
    runtime::logNotice("waiting for new chats/calls...");
}

} // namespace core
