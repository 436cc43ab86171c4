#include "runtime/fsm_scheme.h"

#include "runtime/pruntime_error.h"

namespace runtime {

const fsm_entry* fsm_base_scheme::findEntry(fsm_id state, fsm_id event) const {
    const auto found = transitions_.find({state, event});
    return found == transitions_.end() ? nullptr : &found->second;
}

const product_creator<fsm_state>& fsm_base_scheme::stateFactory(fsm_id state) const {
    const auto found = stateFactories_.find(state);
    if (found == stateFactories_.end())
        throw pruntime_error("factory: unknown type");
    return found->second;
}

fsm_timer_list fsm_base_scheme::createTimers(fsm_id state) const {
    fsm_timer_list timers;
    const auto found = stateTimers_.find(state);
    if (found == stateTimers_.end())
        return timers;
    for (const fsm_id timer : found->second) {
        const auto factory = timerFactories_.find(timer);
        if (factory == timerFactories_.end())
            throw pruntime_error("factory: unknown type");
        timers.push_back(factory->second());
    }
    return timers;
}

void fsm_base_scheme::addStateType(fsm_id state, std::unique_ptr<type_holder> type) {
    stateTypes_.try_emplace(state, std::move(type));
}

void fsm_base_scheme::addEventType(fsm_id event, std::unique_ptr<type_holder> type) {
    eventTypes_.try_emplace(event, std::move(type));
}

void fsm_base_scheme::addStateFactory(fsm_id state, product_creator<fsm_state> factory) {
    stateFactories_.try_emplace(state, std::move(factory));
}

void fsm_base_scheme::addTimerFactory(fsm_id timer, product_creator<fsm_timer> factory) {
    timerFactories_.try_emplace(timer, std::move(factory));
}

void fsm_base_scheme::addTransition(fsm_id state, fsm_id event, std::unique_ptr<transition> added) {
    transitions_[{state, event}].add(std::move(added), fsm_entry::final_clash::fail);
}

void fsm_base_scheme::addWildcardTransition(const type_holder& baseState, const type_holder& baseEvent,
                                            const transition_factory& factory) {
    const auto events = idsDerivingFrom(eventTypes_, baseEvent);
    for (const fsm_id state : idsDerivingFrom(stateTypes_, baseState)) {
        for (const fsm_id event : events)
            transitions_[{state, event}].add(factory(), fsm_entry::final_clash::keep_existing);
    }
}

void fsm_base_scheme::addStateTimer(fsm_id state, fsm_id timer) {
    stateTimers_[state].push_back(timer);
}

void fsm_base_scheme::clear() {
    stateTypes_.clear();
    eventTypes_.clear();
    stateFactories_.clear();
    timerFactories_.clear();
    transitions_.clear();
    stateTimers_.clear();
}

std::vector<fsm_id> fsm_base_scheme::idsDerivingFrom(const type_registry& registry, const type_holder& base) {
    std::vector<fsm_id> ids;
    for (const auto& [id, type] : registry) {
        if (type->derivesFrom(base))
            ids.push_back(id);
    }
    return ids;
}

const fsm_base_scheme& dynamic_fsm_scheme::built() {
    std::lock_guard lock(buildLock_);
    if (built_)
        return *this;
    try {
        buildTransitions();
        buildWildcardTransitions();
        buildTimers();
    } catch (...) {
        clear();
        throw;
    }
    built_ = true;
    return *this;
}

} // namespace runtime
