#pragma once

#include "runtime/fsm_state.h"
#include "runtime/pruntime_error.h"

#include <atomic>
#include <concepts>
#include <type_traits>

namespace runtime {

// An event type as a member of a state takes it: possibly const.
template <class Event>
concept fsm_event_type = std::derived_from<std::remove_const_t<Event>, fsm_event>;

// One way out of a (state, event) pair: a member of the state to call and the state to go to.
class transition {
public:
    explicit transition(fsm_id next) : next_(next) {}
    virtual ~transition() = default;
    transition(const transition&) = delete;
    transition& operator=(const transition&) = delete;

    [[nodiscard]] fsm_id next() const { return next_; }
    // Conditions are tried in order; the one final transition of an entry runs when none passed.
    [[nodiscard]] virtual bool isFinal() const = 0;
    // Calls the member on `state`; true when the next-state value applies.
    virtual bool run(fsm_state& state, fsm_event& event) const = 0;

protected:
    // A state or event of another type than the member expects means a wrongly built scheme.
    template <class Target, class Source> static Target& as(Source& object, const char* what) {
        auto* typed = dynamic_cast<Target*>(&object);
        if (!typed)
            throw pruntime_error(formatText("fsm: %s %d does not match its transition", what, object.id()));
        return *typed;
    }

private:
    fsm_id next_;
};

template <std::derived_from<fsm_state> State, fsm_event_type Event>
class transition_condition final : public transition {
public:
    using member = bool (State::*)(Event&);

    transition_condition(member condition, fsm_id next) : transition(next), condition_(condition) {}

    [[nodiscard]] bool isFinal() const override { return false; }

    bool run(fsm_state& state, fsm_event& event) const override {
        const bool passed = (as<State>(state, "state").*condition_)(as<Event>(event, "event"));
        passed_.store(passed, std::memory_order_relaxed);
        return passed;
    }

    // Whether the condition held when last evaluated. Machines on several threads share the scheme,
    // hence the atomic.
    [[nodiscard]] bool passedLastTime() const { return passed_.load(std::memory_order_relaxed); }

private:
    member condition_;
    mutable std::atomic<bool> passed_ = false;
};

namespace fsm_detail {

template <class State, class Event> struct action_member { using type = void (State::*)(Event&); };

template <class State> struct action_member<State, void> { using type = void (State::*)(); };

} // namespace fsm_detail

// A final transition; Event void for a member that takes no event.
template <std::derived_from<fsm_state> State, class Event = void>
requires std::is_void_v<Event> || fsm_event_type<Event>
class transition_action final : public transition {
public:
    using member = typename fsm_detail::action_member<State, Event>::type;

    transition_action(member action, fsm_id next) : transition(next), action_(action) {}

    [[nodiscard]] bool isFinal() const override { return true; }

    bool run(fsm_state& state, [[maybe_unused]] fsm_event& event) const override {
        auto& target = as<State>(state, "state");
        if constexpr (std::is_void_v<Event>)
            (target.*action_)();
        else
            (target.*action_)(as<Event>(event, "event"));
        return true;
    }

private:
    member action_;
};

} // namespace runtime
