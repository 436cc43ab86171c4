#include "plugin/RecordingsQueue.h"

namespace skype {

using core::RecordingDecision;

void RecordingsQueue::add(core::CallRecordPtr call) {
    runtime::scoped_lock lock(lock_);
    calls_.push_back(std::move(call));
}

void RecordingsQueue::handleOldest(const Handler& store, const Handler& ask) {
    runtime::scoped_lock lock(lock_);
    if (calls_.empty())
        return;
    const core::CallRecordPtr call = calls_.front();
    const RecordingDecision decision = call->recordingDecision;
    if (decision == RecordingDecision::Undecided) {
        ask(call);
    } else if (decision != RecordingDecision::Asking && !call->transcribing) {
        store(call);
        calls_.pop_front();
    }
}

size_t RecordingsQueue::size() const {
    runtime::scoped_lock lock(lock_);
    return calls_.size();
}

} // namespace skype
