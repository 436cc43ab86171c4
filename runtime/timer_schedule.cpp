#include "runtime/timer_schedule.h"

#include <algorithm>

namespace runtime {

void timer_schedule::add(int32_t timerId, int32_t periodTicks, int64_t nowTick) {
    if (periodTicks > 0)
        timings_[timerId] = {periodTicks, nowTick + periodTicks};
}

void timer_schedule::remove(int32_t timerId) {
    timings_.erase(timerId);
}

std::vector<int32_t> timer_schedule::takeDue(int64_t nowTick) {
    std::vector<int32_t> due;
    for (auto& [timerId, timing] : timings_) {
        if (timing.dueTick > nowTick)
            continue;
        timing.dueTick = nowTick + timing.periodTicks;
        due.push_back(timerId);
    }
    return due;
}

std::optional<int64_t> timer_schedule::nextDue() const {
    if (timings_.empty())
        return std::nullopt;
    return std::min_element(timings_.begin(), timings_.end(),
                            [](const auto& a, const auto& b) { return a.second.dueTick < b.second.dueTick; })
        ->second.dueTick;
}

} // namespace runtime
