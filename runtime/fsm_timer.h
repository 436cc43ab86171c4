#pragma once

#include "runtime/fsm_state.h"

#include <cstdint>

namespace runtime {

// A timer that runs while its state is current and fires by being processed as its own event.
class fsm_timer : public fsm_event {
public:
    fsm_timer(fsm_id eventId, std::int32_t period) : fsm_event(eventId), period_(period) {}

    [[nodiscard]] std::int32_t period() const { return period_; }
    [[nodiscard]] std::int32_t elapsed() const { return elapsed_; }
    [[nodiscard]] std::int32_t fireCount() const { return fireCount_; }
    [[nodiscard]] bool stopped() const { return stopped_; }
    [[nodiscard]] bool fired() const { return fired_; }

    void stop() { stopped_ = true; }

    // Counts `ticks` towards the period; true when the timer fires. Ticks beyond the period are
    // dropped, so the next period starts at the firing tick.
    [[nodiscard]] bool advance(std::int32_t ticks);

private:
    std::int32_t period_;
    std::int32_t elapsed_ = 0;
    std::int32_t fireCount_ = 0;
    bool stopped_ = false;
    bool fired_ = false;
};

template <fsm_id EventId, std::int32_t Period> class TimerT : public fsm_timer {
public:
    TimerT() : fsm_timer(EventId, Period) {}
};

} // namespace runtime
