#pragma once

#include "runtime/pruntime_error.h"

#include <cstdint>

namespace runtime {

// States and events are named by signed 32-bit identifiers.
using fsm_id = std::int32_t;
inline constexpr fsm_id fsm_initial_state = 0;
// A next-state value that keeps the machine in its current state.
inline constexpr fsm_id fsm_stay = -1;

// What one machine shares with all of its states; machines derive their own.
class fsm_context {
public:
    virtual ~fsm_context() = default;
};

// Base of every object a machine processes; the identifier selects the transitions.
class fsm_event {
public:
    explicit fsm_event(fsm_id id) : id_(id) {}
    virtual ~fsm_event() = default;

    [[nodiscard]] fsm_id id() const { return id_; }

private:
    fsm_id id_;
};

// Base of all states. The machine names the state and hands it the context when it enters it,
// so concrete states need neither in their constructors.
class fsm_state {
public:
    virtual ~fsm_state() = default;
    fsm_state(const fsm_state&) = delete;
    fsm_state& operator=(const fsm_state&) = delete;

    [[nodiscard]] fsm_id id() const { return id_; }

    template <class Context> [[nodiscard]] Context& context() const {
        auto* typed = dynamic_cast<Context*>(context_);
        if (!typed)
            throw pruntime_error("fsm_state: no context of the requested type");
        return *typed;
    }

protected:
    fsm_state() = default;

private:
    friend class fsm_base;

    void attach(fsm_id id, fsm_context* context) {
        id_ = id;
        context_ = context;
    }

    fsm_id id_ = fsm_stay; // until a machine enters the state
    fsm_context* context_ = nullptr;
};

} // namespace runtime
