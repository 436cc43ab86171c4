#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace runtime {

// When the timer pool's timers fall due, in ticks counted from the pool's start. A timer added at tick n
// with a period of p ticks falls due at tick n + p; once it fired it falls due p ticks after the tick it
// fired at, so a late pool never fires a timer twice for one period. A period of no ticks never falls due.
class timer_schedule {
public:
    void add(int32_t timerId, int32_t periodTicks, int64_t nowTick);
    void remove(int32_t timerId);

    // The timers due at this tick, in identifier order, each scheduled a period on.
    [[nodiscard]] std::vector<int32_t> takeDue(int64_t nowTick);
    // The earliest tick at which a timer falls due; nothing when none ever will.
    [[nodiscard]] std::optional<int64_t> nextDue() const;

private:
    struct timing {
        int32_t periodTicks;
        int64_t dueTick;
    };

    std::map<int32_t, timing> timings_;
};

} // namespace runtime
