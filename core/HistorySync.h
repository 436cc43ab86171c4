#pragma once

#include "core/CoreState.h"
#include "core/SyncProgress.h"
#include "runtime/time.h"

#include <cstddef>
#include <cstdint>
#include <set>

namespace core {

// Saves the history message by message from the bookmark on, at most 512 messages awaiting
// acknowledgement at a time.
class HistorySync : public CoreStateT<4> {
public:
    static constexpr size_t batchMessages = 512;

    void start();
    // True while this synchronisation has more to do.
    [[nodiscard]] bool messageSaved(SaveMessageAckEvent& event);

private:
    // Sends the messages after `from` until the batch is full; the number awaited afterwards.
    size_t sendNextBatch(runtime::time from);

    int32_t saved_ = 0;
    int32_t total_ = 0;
    SyncProgress progress_;
    std::set<runtime::time> awaited_;
};

} // namespace core
