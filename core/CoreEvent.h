#pragma once

#include "runtime/fsm_state.h"

namespace core {

// Everything that reaches the core arrives as one of these, in its queue; the identifier selects the
// state machine's transitions.
class CoreEvent : public runtime::fsm_event {
public:
    using fsm_event::fsm_event;
};

template <runtime::fsm_id Id> class CoreEventT : public CoreEvent {
public:
    static constexpr runtime::fsm_id eventId = Id;

    CoreEventT() : CoreEvent(Id) {}
};

} // namespace core
