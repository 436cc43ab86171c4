#pragma once

#include "runtime/fsm_scheme.h"
#include "runtime/fsm_state.h"
#include "runtime/fsm_timer.h"
#include "runtime/singleton.h"

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>

namespace runtime {

// A state machine running on a shared scheme. Single-threaded: only the thread that feeds it
// events may touch it.
class fsm_base {
public:
    // Builds the scheme if no machine has yet, then enters the initial state.
    fsm_base(dynamic_fsm_scheme& scheme, std::unique_ptr<fsm_context> context);
    virtual ~fsm_base();
    fsm_base(const fsm_base&) = delete;
    fsm_base& operator=(const fsm_base&) = delete;

    // Runs the current state's transitions for the event; false when the state has none.
    bool process(fsm_id eventId, fsm_event& event);
    // Advances the current state's timers; each timer that fires is processed as its own event.
    void tick(std::int32_t ticks);
    // Ticks until the first running timer of the current state fires; nothing when none runs.
    [[nodiscard]] std::optional<std::int32_t> ticksToNextTimer() const;
    // Counts the changes of state, so that a caller sees that the timers were replaced.
    [[nodiscard]] std::uint64_t changes() const { return changes_; }
    // Enters `state` unless it is current. The state being left stays alive until the next change,
    // so the member that asked for the change can finish.
    void changeState(fsm_id state);

    [[nodiscard]] fsm_state& currentState() const { return *current_; }

private:
    void enter(fsm_id state);

    const fsm_base_scheme& scheme_;
    std::unique_ptr<fsm_context> context_;
    std::unique_ptr<fsm_state> previous_;
    std::unique_ptr<fsm_state> current_;
    // Shared so that a tick keeps the list it walks alive when a timer's event changes the state.
    std::shared_ptr<const fsm_timer_list> timers_;
    std::uint64_t changes_ = 0;
};

// A machine on the process-wide instance of `Scheme`.
template <std::derived_from<dynamic_fsm_scheme> Scheme> class fsm : public fsm_base {
public:
    explicit fsm(std::unique_ptr<fsm_context> context)
        : fsm_base(singleton<Scheme>::instance(), std::move(context)) {}
};

} // namespace runtime
