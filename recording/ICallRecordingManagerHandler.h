#pragma once

#include "core/CallRecord.h"

namespace recording {

// Receives the call record of every recording that stopped, on the thread that stopped it.
class ICallRecordingManagerHandler {
public:
    virtual ~ICallRecordingManagerHandler() = default;

    virtual void onRecordingFinished(const core::CallRecordPtr& call) = 0;
};

} // namespace recording
