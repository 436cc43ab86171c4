#pragma once

#include "runtime/fsm_entry.h"
#include "runtime/fsm_timer.h"
#include "runtime/fsm_transition.h"
#include "runtime/fsm_type_holder.h"

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace runtime {

// Creates a new object of one registered type.
template <class Product> using product_creator = std::function<std::unique_ptr<Product>()>;

using fsm_timer_list = std::vector<std::unique_ptr<fsm_timer>>;

// The description of one machine type, shared by all machines of that type: registered state and
// event types, state and timer factories, the transition table and the timers of each state.
// Written only while it is built; read-only afterwards, so machines on any thread may share it.
class fsm_base_scheme {
public:
    using transition_factory = std::function<std::unique_ptr<transition>()>;

    virtual ~fsm_base_scheme() = default;

    // The transitions for `state` on `event`; null when the state ignores the event.
    [[nodiscard]] const fsm_entry* findEntry(fsm_id state, fsm_id event) const;
    // Throws pruntime_error "factory: unknown type" when no factory is registered.
    [[nodiscard]] const product_creator<fsm_state>& stateFactory(fsm_id state) const;
    // New timers for `state`, in registration order.
    [[nodiscard]] fsm_timer_list createTimers(fsm_id state) const;

protected:
    // Registering an identifier a second time keeps the first registration.
    void addStateType(fsm_id state, std::unique_ptr<type_holder> type);
    void addEventType(fsm_id event, std::unique_ptr<type_holder> type);
    void addStateFactory(fsm_id state, product_creator<fsm_state> factory);
    void addTimerFactory(fsm_id timer, product_creator<fsm_timer> factory);

    void addTransition(fsm_id state, fsm_id event, std::unique_ptr<transition> added);
    // Adds a transition from `factory` for every registered state type deriving from `baseState` and
    // every registered event type deriving from `baseEvent`; a final one only where none is defined.
    void addWildcardTransition(const type_holder& baseState, const type_holder& baseEvent,
                               const transition_factory& factory);
    void addStateTimer(fsm_id state, fsm_id timer);

    void clear();

private:
    using type_registry = std::map<fsm_id, std::unique_ptr<type_holder>>;

    [[nodiscard]] static std::vector<fsm_id> idsDerivingFrom(const type_registry& registry,
                                                             const type_holder& base);

    type_registry stateTypes_;
    type_registry eventTypes_;
    std::map<fsm_id, product_creator<fsm_state>> stateFactories_;
    std::map<fsm_id, product_creator<fsm_timer>> timerFactories_;
    std::map<std::pair<fsm_id, fsm_id>, fsm_entry> transitions_;
    std::map<fsm_id, std::vector<fsm_id>> stateTimers_;
};

// A scheme that builds itself, once, when the first machine using it is constructed: specific
// transitions (with the types and factories they need), then wildcard transitions, then timers.
// The typed helpers below let the build steps read like the transition table.
class dynamic_fsm_scheme : public fsm_base_scheme {
public:
    // The tables, built on the first call. Safe from several threads; a build that throws leaves the
    // scheme empty, so the next machine tries again and fails the same way.
    [[nodiscard]] const fsm_base_scheme& built();

protected:
    virtual void buildTransitions() = 0;
    virtual void buildWildcardTransitions() {}
    virtual void buildTimers() {}

    template <std::derived_from<fsm_state> State> void addState(fsm_id state) {
        addStateType(state, std::make_unique<type_holder_t<State>>());
        addStateFactory(state, [] { return std::unique_ptr<fsm_state>(std::make_unique<State>()); });
    }

    template <std::derived_from<fsm_event> Event> void addEvent(fsm_id event) {
        addEventType(event, std::make_unique<type_holder_t<Event>>());
    }

    // A timer is registered under the event identifier it fires with.
    template <std::derived_from<fsm_timer> Timer> void addTimer(fsm_id timer) {
        addEvent<Timer>(timer);
        addTimerFactory(timer, [] { return std::unique_ptr<fsm_timer>(std::make_unique<Timer>()); });
    }

    template <class State, class Event>
    void onCondition(fsm_id state, fsm_id event, bool (State::*condition)(Event&), fsm_id next) {
        addTransition(state, event, std::make_unique<transition_condition<State, Event>>(condition, next));
    }

    template <class State, class Event>
    void onAction(fsm_id state, fsm_id event, void (State::*action)(Event&), fsm_id next) {
        addTransition(state, event, std::make_unique<transition_action<State, Event>>(action, next));
    }

    template <class State> void onAction(fsm_id state, fsm_id event, void (State::*action)(), fsm_id next) {
        addTransition(state, event, std::make_unique<transition_action<State>>(action, next));
    }

    // Wildcards: every registered state deriving from the member's class, on every registered event
    // deriving from the member's event type.
    template <class BaseState, class BaseEvent>
    void onAnyCondition(bool (BaseState::*condition)(BaseEvent&), fsm_id next) {
        addWildcard<BaseState, BaseEvent>(
            [=] { return std::make_unique<transition_condition<BaseState, BaseEvent>>(condition, next); });
    }

    template <class BaseState, class BaseEvent>
    void onAnyAction(void (BaseState::*action)(BaseEvent&), fsm_id next) {
        addWildcard<BaseState, BaseEvent>(
            [=] { return std::make_unique<transition_action<BaseState, BaseEvent>>(action, next); });
    }

    // A member without an event names the base event type explicitly: onAnyAction<LoginEvent>(...).
    template <class BaseEvent, class BaseState> void onAnyAction(void (BaseState::*action)(), fsm_id next) {
        addWildcard<BaseState, BaseEvent>(
            [=] { return std::make_unique<transition_action<BaseState>>(action, next); });
    }

private:
    template <class BaseState, class BaseEvent> void addWildcard(const transition_factory& factory) {
        addWildcardTransition(type_holder_t<BaseState>(), type_holder_t<BaseEvent>(), factory);
    }

    std::mutex buildLock_;
    bool built_ = false;
};

} // namespace runtime
