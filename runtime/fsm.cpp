#include "runtime/fsm.h"

#include <algorithm>

namespace runtime {

fsm_base::fsm_base(dynamic_fsm_scheme& scheme, std::unique_ptr<fsm_context> context)
    : scheme_(scheme.built()), context_(std::move(context)) {
    enter(fsm_initial_state);
}

fsm_base::~fsm_base() = default;

bool fsm_base::process(fsm_id eventId, fsm_event& event) {
    const fsm_id state = current_->id();
    const fsm_entry* entry = scheme_.findEntry(state, eventId);
    if (!entry)
        return false;
    const fsm_id next = entry->dispatch(*current_, event);
    // A member that changed the state itself has the last word.
    if (current_->id() == state && next != state && next != fsm_stay)
        changeState(next);
    return true;
}

void fsm_base::tick(std::int32_t ticks) {
    const auto timers = timers_;
    const auto changes = changes_;
    for (const auto& timer : *timers) {
        if (!timer->advance(ticks))
            continue;
        process(timer->id(), *timer);
        // Any change replaced the timers; the rest of this list belongs to a state already left.
        if (changes_ != changes)
            return;
    }
}

std::optional<std::int32_t> fsm_base::ticksToNextTimer() const {
    std::optional<std::int32_t> next;
    for (const auto& timer : *timers_) {
        if (timer->stopped())
            continue;
        const std::int32_t left = std::max(timer->period() - timer->elapsed(), 1);
        next = next ? std::min(*next, left) : left;
    }
    return next;
}

void fsm_base::changeState(fsm_id state) {
    if (current_->id() != state)
        enter(state);
}

// The current state and its timers stay until the new state and all of its timers exist, so a
// failed change never leaves the machine without a current state.
void fsm_base::enter(fsm_id state) {
    const auto& factory = scheme_.stateFactory(state);
    previous_.reset();
    auto entered = factory();
    auto timers = std::make_shared<const fsm_timer_list>(scheme_.createTimers(state));
    entered->attach(state, context_.get());
    previous_ = std::move(current_);
    current_ = std::move(entered);
    timers_ = std::move(timers);
    ++changes_;
}

} // namespace runtime
