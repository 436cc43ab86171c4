#include "core/CallRecord.h"

#include "core/DurationText.h"

namespace core {

std::string CallRecord::durationText() const {
    return core::durationText(runtime::time_span(durationSeconds, 0));
}

std::string CallRecord::startTimeText() const {
    return startTime.format(runtime::time::clockForm);
}

CallRecordPtr newCallRecord(int32_t callId) {
    auto call = std::make_shared<CallRecord>();
    call->callId = callId;
    return call;
}

} // namespace core
