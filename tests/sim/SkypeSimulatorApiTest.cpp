#include "sim/SkypeSimulator.h"

#include "runtime/pruntime_error.h"
#include "tests/sim/ApiProgramPeer.h"
#include "tests/support/DBusSession.h"
#include "tests/support/wait_for.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using sim_testing::ApiProgramPeer;
using testing::ElementsAre;
using testing::IsEmpty;
using testing_support::waitFor;

sim::SimulatorOptions onSkypesOwnTransport() {
    sim::SimulatorOptions options;
    options.transport = sim::Transport::SkypeApi;
    return options;
}

class SkypeSimulatorApiTest : public testing::Test {
protected:
    SkypeSimulatorApiTest() {
        simulator.updateState([](sim::SkypeState& state) {
            state.addUser({"me", "Me Myself"});
            state.setCurrentUser("me");
            state.addUser({"bob", "Bob Builder"});
            state.addChat({"#me/$bob;1", 1700000000, "Plans", false, {"me", "bob"}, {"bob"}, {}});
        });
    }

    // Waits until the program was notified this many lines and returns them.
    std::vector<std::string> notifiedAt(std::size_t count) {
        EXPECT_TRUE(waitFor([&] { return program.notified().size() >= count; }));
        return program.notified();
    }

    testing_support::DBusSession bus;
    sim::SkypeSimulator simulator{onSkypesOwnTransport()};
    ApiProgramPeer program;
};

TEST_F(SkypeSimulatorApiTest, AttachesOnNameAndReturnsRepliesWhileNotificationsFollowByNotify) {
    EXPECT_EQ(program.invoke("NAME Varnolt"), "OK");
    EXPECT_EQ(program.invoke("PROTOCOL 9"), "PROTOCOL 7");
    EXPECT_EQ(program.invoke("#1 GET USER bob FULLNAME"), "#1 USER bob FULLNAME Bob Builder");
    EXPECT_EQ(program.invoke("#2 CHATMESSAGE #me/$bob;1 See you"), "#2 CHATMESSAGE 1 STATUS SENDING");
    simulator.sendChatWindow("#me/$bob;1", true);

    EXPECT_THAT(notifiedAt(2), ElementsAre("CHATMESSAGE 1 STATUS SENT", "CHAT #me/$bob;1 OPENED"));
    EXPECT_THAT(simulator.attachedPrograms(), ElementsAre(program.name()));
    EXPECT_FALSE(simulator.windowHandle().empty());
    ASSERT_TRUE(simulator.findReceived("PROTOCOL").has_value());
    EXPECT_EQ(simulator.received().front().text, "NAME");
}

TEST_F(SkypeSimulatorApiTest, AProgramThatDidNotAttachIsRefusedAndHearsNothing) {
    EXPECT_EQ(program.invoke("#1 GET USER bob FULLNAME"), "ERROR 68 Access denied");
    simulator.notify("CHAT #me/$bob;1 OPENED");
    ApiProgramPeer attached;
    EXPECT_EQ(attached.invoke("NAME Other"), "OK");
    // Attached once the answer has left, a moment after it may have arrived.
    ASSERT_TRUE(waitFor([&] { return simulator.attachedPrograms().size() == 1; }));
    simulator.notify("CHAT #me/$bob;1 CLOSED");

    EXPECT_TRUE(waitFor([&] { return attached.notified().size() == 1; }));
    EXPECT_THAT(program.notified(), IsEmpty());
    EXPECT_FALSE(simulator.received().front().accepted);
}

TEST_F(SkypeSimulatorApiTest, AnswersNameInTheScriptedOrderTheLastOneRepeating) {
    simulator.setNameAnswers({sim::name_answer::notReady, sim::name_answer::refused});

    EXPECT_EQ(program.invoke("NAME Varnolt"), "CONNSTATUS OFFLINE");
    EXPECT_EQ(program.invoke("NAME Varnolt"), "ERROR 68 Access denied");
    EXPECT_EQ(program.invoke("NAME Varnolt"), "ERROR 68 Access denied");
    EXPECT_THAT(simulator.attachedPrograms(), IsEmpty());
}

TEST_F(SkypeSimulatorApiTest, FaultsTakeTheReplyOffTheReturnValue) {
    ASSERT_EQ(program.invoke("NAME Varnolt"), "OK");
    simulator.addFault({"GET CHAT", sim::FaultKind::Withhold, {}, {}, 1});
    simulator.addFault({"GET USER me", sim::FaultKind::Delay, 200ms, {}, 1});
    simulator.addFault({"GET USER bob", sim::FaultKind::Twice, {}, {}, 1});
    simulator.addFault(
        {"GET SKYPEVERSION", sim::FaultKind::Replace, {}, "{id} ERROR 7 GET: invalid WHAT", 1});

    EXPECT_EQ(program.invoke("#1 GET CHAT #me/$bob;1 TOPIC"), "");
    EXPECT_EQ(program.invoke("#2 GET USER me FULLNAME"), "");
    EXPECT_EQ(program.invoke("#3 GET USER bob FULLNAME"), "#3 USER bob FULLNAME Bob Builder");
    EXPECT_EQ(program.invoke("#4 GET SKYPEVERSION"), "#4 ERROR 7 GET: invalid WHAT");

    EXPECT_THAT(notifiedAt(2),
                ElementsAre("#3 USER bob FULLNAME Bob Builder", "#2 USER me FULLNAME Me Myself"));
}

TEST_F(SkypeSimulatorApiTest, OwnsTheNameUntilItVanishesAndTakesItAgainOnRestart) {
    EXPECT_THROW(sim::SkypeSimulator second(onSkypesOwnTransport()), runtime::pruntime_error)
        << "one Skype per bus";
    ASSERT_EQ(program.invoke("NAME Varnolt"), "OK");

    simulator.vanish();
    EXPECT_THROW((void)program.invoke("NAME Varnolt"), sdbus::Error);
    simulator.restart();

    EXPECT_THAT(simulator.attachedPrograms(), IsEmpty());
    EXPECT_EQ(program.invoke("#1 GET USER bob FULLNAME"), "ERROR 68 Access denied");
    EXPECT_EQ(program.invoke("NAME Varnolt"), "OK");
}

} // namespace
