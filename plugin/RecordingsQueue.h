#pragma once

#include "core/CallRecord.h"
#include "runtime/critical_section.h"

#include <cstddef>
#include <deque>
#include <functional>

namespace skype {

// Finished call recordings, oldest first, waiting until the user's save decision is known. The recorder's
// threads add to it; a timer takes one record per tick, so records leave in the order the calls ended.
class RecordingsQueue {
public:
    using Handler = std::function<void(const core::CallRecordPtr&)>;

    void add(core::CallRecordPtr call);

    // Looks at the oldest record: a decided one is handed to store and leaves; an undecided one is handed
    // to ask, which starts asking the user; one being asked about stays and holds back those behind it, as
    // does a decided one whose transcript is still being made.
    void handleOldest(const Handler& store, const Handler& ask);

    [[nodiscard]] size_t size() const;

private:
    std::deque<core::CallRecordPtr> calls_;
    mutable runtime::critical_section lock_;
};

} // namespace skype
