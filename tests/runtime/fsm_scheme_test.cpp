#include "runtime/fsm.h"

#include <gmock/gmock.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace runtime;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StrEq;
using testing::ThrowsMessage;

struct Journal : fsm_context {
    std::vector<std::string> calls;
};

class JournalState : public fsm_state {
public:
    bool no(fsm_event&) {
        record("no");
        return false;
    }
    void act() { record("act"); }
    void again() { record("again"); }
    void onTimer(fsm_timer& timer) { record("timer period " + std::to_string(timer.period())); }

private:
    void record(const std::string& call) { context<Journal>().calls.push_back(call); }
};

struct First : JournalState {};
struct Second : JournalState {};
struct FirstEvent : fsm_event {
    using fsm_event::fsm_event;
};
struct SecondEvent : fsm_event {
    using fsm_event::fsm_event;
};

std::vector<std::string>& callsOf(const fsm_base& machine) {
    return machine.currentState().context<Journal>().calls;
}

// Fails its first build half-way, after a condition is already in the table.
class FailingOnceScheme : public dynamic_fsm_scheme {
    void buildTransitions() override {
        addState<First>(0);
        onCondition(0, 1, &JournalState::no, fsm_stay);
        onAction(0, 1, &JournalState::act, fsm_stay);
        if (failing_) {
            failing_ = false;
            onAction(0, 1, &JournalState::again, fsm_stay);
        }
    }

    bool failing_ = true;
};

TEST(FsmSchemeTest, SecondFinalTransitionFailsTheBuildAndLeavesNothingBehind) {
    FailingOnceScheme scheme;

    EXPECT_THAT([&] { fsm_base machine(scheme, std::make_unique<Journal>()); },
                ThrowsMessage<pruntime_error>(StrEq("static_fsm: final transition already defined")));

    fsm_base machine(scheme, std::make_unique<Journal>());
    fsm_event event(1);
    EXPECT_TRUE(machine.process(1, event));
    EXPECT_THAT(callsOf(machine), ElementsAre("no", "act"));
}

class RecordingScheme : public dynamic_fsm_scheme {
public:
    std::vector<std::string> steps;

private:
    void buildTransitions() override {
        step("transitions");
        addState<First>(0);
    }
    void buildWildcardTransitions() override { step("wildcards"); }
    void buildTimers() override { step("timers"); }

    void step(const std::string& name) {
        std::lock_guard lock(stepsLock_);
        steps.push_back(name);
    }

    std::mutex stepsLock_;
};

TEST(FsmSchemeTest, SchemeIsBuiltOnceInStepOrderByConcurrentMachines) {
    RecordingScheme scheme;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] { fsm_base machine(scheme, std::make_unique<Journal>()); });
    for (auto& thread : threads)
        thread.join();

    EXPECT_THAT(scheme.steps, ElementsAre("transitions", "wildcards", "timers"));
}

class DuplicateScheme : public dynamic_fsm_scheme {
    void buildTransitions() override {
        addState<First>(0);
        addState<Second>(0);
        addEvent<FirstEvent>(1);
        addEvent<SecondEvent>(1);
        onAction(0, 5, &JournalState::onTimer, fsm_stay);
    }

    void buildWildcardTransitions() override { onAnyAction<SecondEvent>(&JournalState::act, fsm_stay); }

    void buildTimers() override {
        addTimer<TimerT<5, 1>>(5);
        addTimer<TimerT<5, 3>>(5);
        addStateTimer(0, 5);
    }
};

TEST(FsmSchemeTest, RegisteringAnIdentifierTwiceKeepsTheFirst) {
    DuplicateScheme scheme;
    fsm_base machine(scheme, std::make_unique<Journal>());

    EXPECT_NE(dynamic_cast<First*>(&machine.currentState()), nullptr);
    SecondEvent event(1);
    EXPECT_FALSE(machine.process(1, event));
    machine.tick(1);
    EXPECT_THAT(callsOf(machine), ElementsAre("timer period 1"));
}

class EmptyScheme : public dynamic_fsm_scheme {
    void buildTransitions() override { addState<First>(0); }
};

TEST(FsmSchemeTest, StateWithoutEntriesOrTimersIgnoresEverything) {
    EmptyScheme scheme;
    fsm_base machine(scheme, std::make_unique<Journal>());
    fsm_event event(1);

    EXPECT_FALSE(machine.process(1, event));
    machine.tick(1000);
    EXPECT_THAT(callsOf(machine), IsEmpty());
}

} // namespace
