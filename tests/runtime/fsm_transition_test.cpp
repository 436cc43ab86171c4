#include "runtime/fsm.h"

#include <gmock/gmock.h>

#include <memory>

namespace {

using namespace runtime;
using testing::StrEq;
using testing::ThrowsMessage;

struct Gate : fsm_state {
    bool open = false;
    bool isOpen(fsm_event&) { return open; }
};

TEST(FsmTransitionTest, ConditionRecordsWhetherItPassedLastTime) {
    const transition_condition<Gate, fsm_event> condition(&Gate::isOpen, 1);
    Gate gate;
    fsm_event event(1);

    gate.open = true;
    EXPECT_TRUE(condition.run(gate, event));
    EXPECT_TRUE(condition.passedLastTime());
    gate.open = false;
    EXPECT_FALSE(condition.run(gate, event));
    EXPECT_FALSE(condition.passedLastTime());
}

struct SpecialEvent : fsm_event {
    using fsm_event::fsm_event;
};
struct Plain : fsm_state {
    void take(const SpecialEvent&) {}
};
struct Special : fsm_state {
    void act() {}
};

// Transitions typed to other classes than the scheme registers: a wrongly built scheme.
class MistypedScheme : public dynamic_fsm_scheme {
    void buildTransitions() override {
        addState<Plain>(0);
        onAction(0, 1, &Special::act, fsm_stay);
        onAction(0, 2, &Plain::take, fsm_stay);
    }
};

TEST(FsmTransitionTest, MistypedTransitionFailsClearly) {
    struct Row {
        const char* name;
        fsm_id event;
        const char* failure;
    };
    const Row rows[] = {
        {"state of another class", 1, "fsm: state 0 does not match its transition"},
        {"event of another class", 2, "fsm: event 2 does not match its transition"},
    };
    MistypedScheme scheme;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fsm_base machine(scheme, std::make_unique<fsm_context>());
        fsm_event event(row.event);

        EXPECT_THAT([&] { machine.process(row.event, event); },
                    ThrowsMessage<pruntime_error>(StrEq(row.failure)));
    }
}

} // namespace
