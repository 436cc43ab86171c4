#include "runtime/fsm_timer.h"

namespace runtime {

bool fsm_timer::advance(std::int32_t ticks) {
    if (stopped_)
        return false;
    if (std::int64_t{elapsed_} + ticks < period_) {
        elapsed_ += ticks;
        fired_ = false;
    } else {
        ++fireCount_;
        elapsed_ = 0;
        fired_ = true;
    }
    return fired_;
}

} // namespace runtime
