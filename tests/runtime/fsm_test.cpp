#include "runtime/fsm.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace runtime;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StrEq;
using testing::ThrowsMessage;

// Constructions ("+Name") and destructions ("-Name") of state objects, in order. Constructors
// cannot reach a machine yet, hence one journal for the test process.
std::vector<std::string> lifecycle;

class TestMachine;

struct TestContext : fsm_context {
    explicit TestContext(TestMachine& machine) : machine(machine) {}
    TestMachine& machine;
};

struct TestEvent : fsm_event {
    using fsm_event::fsm_event;
};
struct FinalWild : TestEvent {
    using TestEvent::TestEvent;
};
struct DeeperWild : FinalWild {
    using FinalWild::FinalWild;
};
struct CondWild : TestEvent {
    using TestEvent::TestEvent;
};
struct OtherEvent : fsm_event {
    using fsm_event::fsm_event;
};

class TestState : public fsm_state {
public:
    explicit TestState(std::string name) : name_(std::move(name)) { lifecycle.push_back("+" + name_); }
    ~TestState() override { lifecycle.push_back("-" + name_); }

    bool yes(TestEvent&) { return answer("yes", true); }
    bool alsoYes(TestEvent&) { return answer("also yes", true); }
    bool no(TestEvent&) { return answer("no", false); }
    bool jumpToSix(TestEvent&);
    bool wildYes(CondWild&) { return answer("wild yes", true); }
    void act() { record("act"); }
    void actOn(TestEvent& event) { record("act on " + std::to_string(event.id())); }
    void wild() { record("wild"); }
    // Reads its own member after the change: the state being left must still be alive.
    void leaveForSix();
    void onTimer(fsm_timer& timer) { record(formatText("timer %d fire %d", timer.id(), timer.fireCount())); }
    // Reads the timer after the change replaced the timers: the fired timer must still be alive.
    void leaveOnTimer(fsm_timer& timer);
    void stopOnTimer(fsm_timer& timer) {
        record("once");
        timer.stop();
    }

private:
    void record(const std::string& call);
    bool answer(const std::string& call, bool result) {
        record(call);
        return result;
    }
    void changeState(fsm_id state);

    std::string name_;
};

struct Idle : TestState {
    Idle() : TestState("Idle") {}
};
struct Busy : TestState {
    Busy() : TestState("Busy") {}
};
struct Away : TestState {
    Away() : TestState("Away") {}
};
struct Leaving : TestState {
    Leaving() : TestState("Leaving") {}
};
struct Timed : TestState {
    Timed() : TestState("Timed") {}
};
struct Six : TestState {
    Six() : TestState("Six") {}
};
struct Grandchild : Busy {};
struct WithoutTimerFactory : TestState {
    WithoutTimerFactory() : TestState("WithoutTimerFactory") {}
};
// Not a TestState: wildcards on TestState pass it by.
struct Stranger : fsm_state {};

struct StoppedTimer : TimerT<52, 1> {
    StoppedTimer() { stop(); }
};

constexpr fsm_id unknownState = 42;

class TestScheme : public dynamic_fsm_scheme {
    void buildTransitions() override {
        addState<Idle>(0);
        addState<Busy>(1);
        addState<Away>(2);
        addState<Stranger>(3);
        addState<Leaving>(4);
        addState<Timed>(5);
        addState<Six>(6);
        addState<Grandchild>(7);
        addState<WithoutTimerFactory>(8);
        for (const fsm_id event : {1, 2, 3, 4, 5, 6, 9})
            addEvent<TestEvent>(event);
        addEvent<FinalWild>(10);
        addEvent<OtherEvent>(11);
        addEvent<CondWild>(12);
        addEvent<DeeperWild>(13);

        onCondition(0, 1, &TestState::yes, 1);
        onCondition(0, 1, &TestState::alsoYes, 2);
        onAction(0, 1, &TestState::act, 6);
        onCondition(0, 2, &TestState::jumpToSix, 6);
        onCondition(0, 3, &TestState::jumpToSix, 1);
        onAction(0, 4, &TestState::leaveForSix, 1);
        onAction(0, 5, &TestState::act, fsm_stay);
        onAction(0, 6, &TestState::act, 0);
        onAction(0, 9, &TestState::act, unknownState);
        onAction(0, 10, &TestState::act, fsm_stay);
        onCondition(0, 12, &TestState::no, 1);
        // State 0 would take the second timer of state 4 too, had a tick carried on after a change.
        onAction(0, 42, &TestState::onTimer, fsm_stay);
        onCondition(1, 5, &TestState::no, 2);
        onCondition(1, 6, &TestState::no, 2);
        onAction(1, 6, &TestState::actOn, 6);
        onAction(2, 20, &TestState::onTimer, fsm_stay);
        onAction(4, 41, &TestState::leaveOnTimer, fsm_stay);
        onAction(4, 42, &TestState::onTimer, fsm_stay);
        onAction(5, 51, &TestState::onTimer, fsm_stay);
        onAction(5, 52, &TestState::onTimer, fsm_stay);
        onAction(5, 53, &TestState::stopOnTimer, fsm_stay);
    }

    void buildWildcardTransitions() override {
        onAnyAction<FinalWild>(&TestState::wild, fsm_stay);
        onAnyCondition(&TestState::wildYes, 2);
    }

    void buildTimers() override {
        addTimer<TimerT<20, 60>>(20);
        addStateTimer(2, 20);
        addTimer<TimerT<41, 1>>(41);
        addTimer<TimerT<42, 1>>(42);
        addStateTimer(4, 41);
        addStateTimer(4, 42);
        addTimer<TimerT<51, 1>>(51);
        addTimer<StoppedTimer>(52);
        addTimer<TimerT<53, 2>>(53);
        addStateTimer(5, 51);
        addStateTimer(5, 52);
        addStateTimer(5, 53);
        addStateTimer(8, 77);
    }
};

class TestMachine : public fsm<TestScheme> {
public:
    TestMachine() : fsm(std::make_unique<TestContext>(*this)) {}

    std::vector<std::string> calls;
};

bool TestState::jumpToSix(TestEvent&) {
    record("jump");
    changeState(6);
    return true;
}

void TestState::leaveForSix() {
    changeState(6);
    record("left " + name_);
}

void TestState::leaveOnTimer(fsm_timer& timer) {
    changeState(0);
    record(formatText("left on timer %d fire %d", timer.id(), timer.fireCount()));
}

void TestState::record(const std::string& call) {
    context<TestContext>().machine.calls.push_back(call);
}

void TestState::changeState(fsm_id state) {
    context<TestContext>().machine.changeState(state);
}

std::unique_ptr<fsm_event> makeEvent(fsm_id id) {
    switch (id) {
    case 10:
        return std::make_unique<FinalWild>(id);
    case 11:
        return std::make_unique<OtherEvent>(id);
    case 12:
        return std::make_unique<CondWild>(id);
    case 13:
        return std::make_unique<DeeperWild>(id);
    default:
        return std::make_unique<TestEvent>(id);
    }
}

long constructionsSince(size_t mark) {
    return std::count_if(lifecycle.begin() + static_cast<long>(mark), lifecycle.end(),
                         [](const std::string& entry) { return entry.front() == '+'; });
}

class FsmTest : public testing::Test {
protected:
    void SetUp() override { lifecycle.clear(); }
};

struct DispatchRow {
    const char* name;
    fsm_id start;
    fsm_id event;
    bool handled;
    fsm_id end;
    std::vector<std::string> calls;
    long constructions;
};

TEST_F(FsmTest, ProcessDispatchesByTheTransitionTable) {
    const std::vector<DispatchRow> rows = {
        {"first passing condition wins", 0, 1, true, 1, {"yes"}, 1},
        {"condition that enters its own next state: one change", 0, 2, true, 6, {"jump"}, 1},
        {"condition's own change wins over its next state", 0, 3, true, 6, {"jump"}, 1},
        {"action's own change wins; the left state still works", 0, 4, true, 6, {"left Idle"}, 1},
        {"action with next -1 stays", 0, 5, true, 0, {"act"}, 0},
        {"action naming the current state stays", 0, 6, true, 0, {"act"}, 0},
        {"failing conditions without final go to the initial state", 1, 5, true, 0, {"no"}, 1},
        {"failing conditions fall through to the final action", 1, 6, true, 6, {"no", "act on 6"}, 1},
        {"event without entry is ignored", 0, 99, false, 0, {}, 0},
        {"specific final kept over the wildcard one", 0, 10, true, 0, {"act"}, 0},
        {"wildcard final where none is specific", 1, 10, true, 1, {"wild"}, 0},
        {"wildcard reaches an indirectly derived state", 7, 10, true, 7, {"wild"}, 0},
        {"wildcard reaches a derived event type", 1, 13, true, 1, {"wild"}, 0},
        {"wildcard skips a state of another base", 3, 10, false, 3, {}, 0},
        {"wildcard skips the base of its event type", 1, 4, false, 1, {}, 0},
        {"wildcard skips an unrelated event type", 0, 11, false, 0, {}, 0},
        {"wildcard conditions run after the specific ones", 0, 12, true, 2, {"no", "wild yes"}, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestMachine machine;
        machine.changeState(row.start);
        const size_t mark = lifecycle.size();
        const auto event = makeEvent(row.event);

        EXPECT_EQ(machine.process(row.event, *event), row.handled);

        EXPECT_EQ(machine.currentState().id(), row.end);
        EXPECT_EQ(machine.calls, row.calls);
        EXPECT_EQ(constructionsSince(mark), row.constructions);
    }
}

TEST_F(FsmTest, LeftStateLivesUntilTheNextChange) {
    {
        TestMachine machine;
        machine.changeState(1);
        EXPECT_THAT(lifecycle, ElementsAre("+Idle", "+Busy"));
        machine.changeState(6);
        EXPECT_THAT(lifecycle, ElementsAre("+Idle", "+Busy", "-Idle", "+Six"));
        machine.changeState(6);
        EXPECT_EQ(lifecycle.size(), 4u);
    }
    for (const char* name : {"Idle", "Busy", "Six"}) {
        EXPECT_EQ(std::count(lifecycle.begin(), lifecycle.end(), std::string("-") + name), 1) << name;
    }
}

TEST_F(FsmTest, MissingFactoryLeavesTheMachineInItsState) {
    struct Row {
        const char* name;
        std::function<void(TestMachine&)> act;
    };
    const std::vector<Row> rows = {
        {"change to a state without factory", [](TestMachine& m) { m.changeState(unknownState); }},
        {"transition to a state without factory", [](TestMachine& m) { m.process(9, *makeEvent(9)); }},
        {"state whose timer has no factory", [](TestMachine& m) { m.changeState(8); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestMachine machine;

        EXPECT_THAT([&] { row.act(machine); }, ThrowsMessage<pruntime_error>(StrEq("factory: unknown type")));

        EXPECT_EQ(machine.currentState().id(), 0);
        EXPECT_TRUE(machine.process(5, *makeEvent(5)));
    }
}

TEST_F(FsmTest, StateReachesOnlyTheContextItWasGiven) {
    struct UnrelatedContext : fsm_context {};
    TestMachine machine;

    EXPECT_EQ(&machine.currentState().context<TestContext>().machine, &machine);
    EXPECT_THAT([&] { (void)machine.currentState().context<UnrelatedContext>(); },
                ThrowsMessage<pruntime_error>(StrEq("fsm_state: no context of the requested type")));
}

std::vector<int> ticksThatFired(TestMachine& machine, int ticks) {
    std::vector<int> fired;
    for (int tick = 1; tick <= ticks; ++tick) {
        const size_t before = machine.calls.size();
        machine.tick(1);
        if (machine.calls.size() != before)
            fired.push_back(tick);
    }
    return fired;
}

TEST_F(FsmTest, TimerFiresOnEveryPeriodWhileItsStateIsCurrent) {
    TestMachine machine;
    machine.changeState(2);

    EXPECT_THAT(ticksThatFired(machine, 130), ElementsAre(60, 120));
    EXPECT_THAT(machine.calls, ElementsAre("timer 20 fire 1", "timer 20 fire 2"));
}

TEST_F(FsmTest, ReenteringAStateRestartsItsTimers) {
    TestMachine machine;
    machine.changeState(2);
    EXPECT_THAT(ticksThatFired(machine, 59), IsEmpty());
    machine.changeState(0);
    machine.changeState(2);

    EXPECT_THAT(ticksThatFired(machine, 60), ElementsAre(60));
    EXPECT_THAT(machine.calls, ElementsAre("timer 20 fire 1"));
}

TEST_F(FsmTest, TimerThatChangesTheStateEndsTheTick) {
    TestMachine machine;
    machine.changeState(4);

    machine.tick(1);

    EXPECT_THAT(machine.calls, ElementsAre("left on timer 41 fire 1"));
    EXPECT_EQ(machine.currentState().id(), 0);
}

TEST_F(FsmTest, TimersFireInRegistrationOrderAndStoppedOnesNever) {
    TestMachine machine;
    machine.changeState(5);

    for (int tick = 0; tick < 4; ++tick)
        machine.tick(1);

    EXPECT_THAT(machine.calls, ElementsAre("timer 51 fire 1", "timer 51 fire 2", "once", "timer 51 fire 3",
                                           "timer 51 fire 4"));
}

// What lets the core sleep until a timer is due: the ticks to the first running timer of the current state.
TEST_F(FsmTest, TheNextTimerIsTheFirstRunningOneOfTheCurrentState) {
    TestMachine machine;
    EXPECT_EQ(machine.ticksToNextTimer(), std::nullopt) << "state 0 has no timers";
    machine.changeState(2);
    EXPECT_EQ(machine.ticksToNextTimer(), 60);
    machine.tick(45);
    EXPECT_EQ(machine.ticksToNextTimer(), 15) << "counted from what elapsed";
    const auto changes = machine.changes();
    machine.changeState(5);
    EXPECT_GT(machine.changes(), changes);
    EXPECT_EQ(machine.ticksToNextTimer(), 1) << "the stopped timer does not count";
    machine.changeState(0);
    EXPECT_EQ(machine.ticksToNextTimer(), std::nullopt);
}

TEST_F(FsmTest, MachinesOnOneSchemeDoNotInterfere) {
    TestMachine first;
    TestMachine second;
    first.changeState(2);
    EXPECT_THAT(ticksThatFired(first, 30), IsEmpty());
    second.changeState(2);

    EXPECT_THAT(ticksThatFired(first, 30), ElementsAre(30));
    EXPECT_THAT(ticksThatFired(second, 30), IsEmpty());
    EXPECT_TRUE(second.process(10, *makeEvent(10)));

    EXPECT_THAT(first.calls, ElementsAre("timer 20 fire 1"));
    EXPECT_THAT(second.calls, ElementsAre("wild"));
    EXPECT_EQ(first.currentState().id(), 2);
}

} // namespace
