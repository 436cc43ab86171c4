#pragma once

#include "core/CallRecord.h"
#include "core/CoreState.h"
#include "core/SyncProgress.h"
#include "runtime/time.h"

#include <cstdint>

namespace core {

// Saves the earlier call recordings from the call bookmark on, one call awaiting acknowledgement at a
// time. A call that does not go to the server (declined, or recording to the server switched off) counts
// as acknowledged at once, so the synchronisation never waits for an acknowledgement that cannot come.
class CallSync : public CoreStateT<7> {
public:
    void start();
    // True while this synchronisation has more to do.
    [[nodiscard]] bool callSaved(SaveCallAckEvent& event);

private:
    // Sends the next call after `from` to the server; the number sent (0 or 1).
    int32_t sendNextCall(runtime::time from);
    void countSaved(const CallRecord& call);
    void finish();

    int32_t saved_ = 0;
    int32_t total_ = 0;
    SyncProgress progress_;
    int32_t outstanding_ = 0;
};

} // namespace core
