#pragma once

#include "sim/SkypeRecords.h"

namespace sim {

// Told when a program moved a call's microphone capture or output, so the audio can follow.
class CallDevicesListener {
public:
    virtual ~CallDevicesListener() = default;
    virtual void onCallDevicesChanged(const Call& call) = 0;
};

} // namespace sim
