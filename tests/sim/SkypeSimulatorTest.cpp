#include "sim/SkypeSimulator.h"

#include "tests/sim/PcmListener.h"
#include "tests/sim/ProgramPeer.h"
#include "tests/support/DBusSession.h"
#include "tests/support/wait_for.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>

namespace {

using namespace std::chrono_literals;
using sim::AudioChannelKind;
using sim::SkypeSimulator;
using sim_testing::PcmListener;
using sim_testing::ProgramPeer;
using testing::ElementsAre;
using testing_support::waitFor;
using Attach = ProgramPeer::Attach;

void populate(sim::SkypeState& state) {
    state.addUser({"me", "Me Myself"});
    state.setCurrentUser("me");
    state.addUser({"bob", "Bob Builder"});
    state.addChat({"#me/$bob;1", 1700000000, "Plans", false, {"me", "bob"}, {"bob"}, {}});
    state.addMessage({42, "#me/$bob;1", "bob", "Bob Builder", "Hello", 1700000100,
                      sim::MessageStatus::Sending, sim::MessageType::Said});
    sim::Call call;
    call.id = 17;
    call.partnerHandle = "bob";
    call.status = sim::CallStatus::InProgress;
    state.addCall(call);
}

class SkypeSimulatorTest : public testing::Test {
protected:
    SkypeSimulatorTest() { simulator.updateState(populate); }

    [[nodiscard]] bool attach(ProgramPeer& program, SkypeSimulator& skype) {
        program.discover();
        return waitFor([&] {
            const auto programs = skype.attachedPrograms();
            const auto attaches = program.attaches();
            return std::count(programs.begin(), programs.end(), program.name()) == 1 &&
                   std::count(attaches.begin(), attaches.end(), Attach{skype.windowHandle(), 0, false}) == 1;
        });
    }

    // Waits until the program holds this many lines from the simulator and returns them.
    std::vector<std::string> linesAt(const ProgramPeer& program, std::size_t count) {
        EXPECT_TRUE(waitFor([&] { return program.textsFrom(simulator.windowHandle()).size() >= count; }));
        return program.textsFrom(simulator.windowHandle());
    }

    testing_support::DBusSession bus;
    SkypeSimulator simulator;
    ProgramPeer program;
};

TEST_F(SkypeSimulatorTest, AttachesOnDiscoverAndAnswersCommandsBehindTheirIds) {
    ASSERT_TRUE(attach(program, simulator));
    const std::string skype = simulator.windowHandle();
    EXPECT_EQ(program.send(skype, "PROTOCOL 7"), 1U);
    EXPECT_EQ(program.send(skype, "#1 GET CURRENTUSERHANDLE"), 1U);
    EXPECT_EQ(program.send(skype, "#2 GET CHAT #me/$bob;1 TOPIC"), 1U);
    EXPECT_THAT(linesAt(program, 3),
                ElementsAre("PROTOCOL 7", "#1 CURRENTUSERHANDLE me", "#2 CHAT #me/$bob;1 TOPIC Plans"));

    const auto received = simulator.received();
    ASSERT_EQ(received.size(), 3U);
    EXPECT_EQ(received[1].program, program.name());
    EXPECT_EQ(received[1].text, "#1 GET CURRENTUSERHANDLE");
    EXPECT_TRUE(received[1].accepted);
    EXPECT_EQ(simulator.findReceived("GET CHAT"), std::optional<std::size_t>(2));
    EXPECT_EQ(simulator.findReceived("GET CHAT", 3), std::nullopt);
    EXPECT_TRUE(waitFor([&] { return simulator.sent().size() == 3; }));
    EXPECT_EQ(simulator.sent()[2].result, 1U);
}

TEST_F(SkypeSimulatorTest, IgnoresAProgramThatNeverAttached) {
    ASSERT_TRUE(attach(program, simulator));
    ProgramPeer stranger;
    EXPECT_EQ(stranger.send(simulator.windowHandle(), "#1 GET CURRENTUSERHANDLE"), 0U);
    program.send(simulator.windowHandle(), "#2 GET SKYPEVERSION");
    linesAt(program, 1);
    EXPECT_TRUE(stranger.textsFrom(simulator.windowHandle()).empty());
    ASSERT_EQ(simulator.received().size(), 2U);
    EXPECT_FALSE(simulator.received()[0].accepted);
    EXPECT_EQ(simulator.findReceived("GET CURRENTUSERHANDLE"), std::nullopt);

    simulator.sendTo(stranger.name(), "CONNSTATUS ONLINE");
    EXPECT_TRUE(waitFor([&] { return stranger.textsFrom(simulator.windowHandle()).size() == 1; }));
}

TEST_F(SkypeSimulatorTest, AnswersEachDiscoverWithItsAttachScript) {
    struct Row {
        const char* name;
        sim::AttachScript script;
        std::vector<uint32_t> statuses;
        bool attached;
    };
    const Row rows[] = {
        {"success", sim::AttachScript::success(), {0}, true},
        {"pending, then success", sim::AttachScript::pendingThenSuccess(150ms), {1, 0}, true},
        {"pending, then refused", sim::AttachScript::pendingThenRefused(150ms), {1, 2}, false},
        {"not available", sim::AttachScript::notAvailable(), {3}, false},
        {"odd value", sim::AttachScript{{{0x8002, false, {}}}}, {0x8002}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SkypeSimulator skype;
        ProgramPeer peer;
        skype.setAttachScript(row.script);
        peer.discover();
        // The fixture's client answers the discover too; only this client's answers count.
        const auto statuses = [&] {
            std::vector<uint32_t> fromSkype;
            for (const auto& attach : peer.attaches())
                if (attach.skype == skype.windowHandle())
                    fromSkype.push_back(attach.status);
            return fromSkype;
        };
        ASSERT_TRUE(waitFor([&] { return statuses().size() == row.statuses.size() && skype.idle(); }));
        EXPECT_EQ(statuses(), row.statuses);
        EXPECT_EQ(skype.attachedPrograms().size(), row.attached ? 1U : 0U);
        EXPECT_EQ(skype.attachesSent().size(), row.statuses.size());
    }
}

TEST_F(SkypeSimulatorTest, ApiAvailableIsBroadcastToEveryProgram) {
    simulator.setAttachScript(sim::AttachScript::apiAvailable());
    ProgramPeer other;
    program.discover();
    const Attach expected{simulator.windowHandle(), 0x8001, true};
    EXPECT_TRUE(waitFor([&] {
        return program.attaches() == std::vector{expected} && other.attaches() == std::vector{expected};
    }));
    simulator.broadcastApiAvailable();
    EXPECT_TRUE(waitFor([&] { return other.attaches().size() == 2; }));
    EXPECT_TRUE(simulator.attachedPrograms().empty());
}

TEST_F(SkypeSimulatorTest, TwoClientsAnswerOneDiscoverUnderTheirOwnHandles) {
    SkypeSimulator second;
    program.discover();
    ASSERT_TRUE(waitFor([&] { return program.attaches().size() == 2; }));
    EXPECT_NE(simulator.windowHandle(), second.windowHandle());
    std::vector<std::string> handles;
    for (const auto& attach : program.attaches())
        handles.push_back(attach.skype);
    EXPECT_THAT(handles, testing::UnorderedElementsAre(simulator.windowHandle(), second.windowHandle()));
}

TEST_F(SkypeSimulatorTest, NotificationsReachEveryAttachedProgramInOrderAndUpdateTheState) {
    ProgramPeer other;
    ASSERT_TRUE(attach(program, simulator));
    ASSERT_TRUE(attach(other, simulator));
    simulator.sendChatMessageStatus(42, sim::MessageStatus::Sent);
    simulator.sendChatMessageStatus(42, sim::MessageStatus::Read, "#77");
    simulator.sendChatWindow("#me/$bob;1", true);
    simulator.sendCallStatus(17, sim::CallStatus::Finished);
    simulator.sendMenuClick({"rec", {"bob"}, sim::MenuContext::Chat, "#me/$bob;1"});
    simulator.sendConnectionStatus("ONLINE");
    simulator.notify("#12 NOT A REPLY AT ALL");
    const std::vector<std::string> expected{"CHATMESSAGE 42 STATUS SENT",
                                            "#77 CHATMESSAGE 42 STATUS READ",
                                            "CHAT #me/$bob;1 OPENED",
                                            "CALL 17 STATUS FINISHED",
                                            "MENU_ITEM rec CLICKED bob CONTEXT CHAT CONTEXT_ID #me/$bob;1",
                                            "CONNSTATUS ONLINE",
                                            "#12 NOT A REPLY AT ALL"};
    EXPECT_EQ(linesAt(program, expected.size()), expected);
    EXPECT_EQ(linesAt(other, expected.size()), expected);
    const auto state = simulator.state();
    EXPECT_EQ(state.findMessage(42)->status, sim::MessageStatus::Read);
    EXPECT_EQ(state.findCall(17)->status, sim::CallStatus::Finished);
}

TEST_F(SkypeSimulatorTest, SentChatMessageIsRepliedThenReportedSent) {
    ASSERT_TRUE(attach(program, simulator));
    program.send(simulator.windowHandle(), "#5 CHATMESSAGE #me/$bob;1 See you");
    EXPECT_THAT(linesAt(program, 2),
                ElementsAre("#5 CHATMESSAGE 43 STATUS SENDING", "CHATMESSAGE 43 STATUS SENT"));
    EXPECT_EQ(simulator.state().findMessage(43)->body, "See you");
}

TEST_F(SkypeSimulatorTest, FaultsWithholdDelayOrReplaceReplies) {
    ASSERT_TRUE(attach(program, simulator));
    const std::string skype = simulator.windowHandle();
    simulator.addFault({"GET CHAT", sim::FaultKind::Withhold, {}, {}, 1});
    simulator.addFault({"GET USER", sim::FaultKind::Delay, 300ms, {}, -1});
    simulator.addFault({"GET CALL", sim::FaultKind::Replace, {}, "{id} CALL 17 STATUS", -1});
    program.send(skype, "#1 GET CHAT #me/$bob;1 TOPIC");
    program.send(skype, "#2 GET USER bob FULLNAME");
    program.send(skype, "#3 GET CALL 17 STATUS");
    program.send(skype, "#4 GET CHAT #me/$bob;1 TOPIC");
    EXPECT_THAT(linesAt(program, 3), ElementsAre("#3 CALL 17 STATUS", "#4 CHAT #me/$bob;1 TOPIC Plans",
                                                 "#2 USER bob FULLNAME Bob Builder"));

    simulator.clearFaults();
    program.send(skype, "#5 GET CALL 17 STATUS");
    EXPECT_EQ(linesAt(program, 4).back(), "#5 CALL 17 STATUS INPROGRESS");
}

TEST_F(SkypeSimulatorTest, LogOutTellsTheProgramsAndForgetsThem) {
    ASSERT_TRUE(attach(program, simulator));
    simulator.logOut();
    EXPECT_THAT(linesAt(program, 1), ElementsAre("CONNSTATUS LOGGEDOUT"));
    EXPECT_TRUE(simulator.attachedPrograms().empty());
    EXPECT_EQ(program.send(simulator.windowHandle(), "#1 GET SKYPEVERSION"), 0U);
}

TEST_F(SkypeSimulatorTest, VanishesWithoutAWordAndComesBackUnderANewHandle) {
    ASSERT_TRUE(attach(program, simulator));
    const std::string before = simulator.windowHandle();
    simulator.vanish();
    EXPECT_EQ(simulator.windowHandle(), "");
    EXPECT_THROW(program.send(before, "#1 GET SKYPEVERSION"), sdbus::Error);
    EXPECT_TRUE(simulator.attachedPrograms().empty());
    simulator.notify("CONNSTATUS ONLINE");
    EXPECT_TRUE(program.textsFrom(before).empty());

    simulator.restart();
    EXPECT_NE(simulator.windowHandle(), before);
    ASSERT_TRUE(attach(program, simulator));
    program.send(simulator.windowHandle(), "#2 GET SKYPEVERSION");
    EXPECT_THAT(linesAt(program, 1), ElementsAre("#2 SKYPEVERSION 4.2.0.169"));
}

TEST_F(SkypeSimulatorTest, VanishReturnsOnlyOnceTheBusHasForgottenTheHandle) {
    const auto connection = sdbus::createSessionBusConnection();
    const auto busDaemon = sdbus::createProxy(*connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    const auto isOnBus = [&](const std::string& name) {
        bool owned = false;
        busDaemon->callMethod("NameHasOwner")
            .onInterface("org.freedesktop.DBus")
            .withArguments(name)
            .storeResultsTo(owned);
        return owned;
    };
    // The bus takes in a closed connection's end a moment later; a few rounds give it the chance to lag.
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(attach(program, simulator));
        const std::string before = simulator.windowHandle();
        ASSERT_TRUE(isOnBus(before));
        simulator.vanish();
        EXPECT_FALSE(isOnBus(before)) << "round " << round;
        simulator.restart();
    }
}

TEST_F(SkypeSimulatorTest, StreamsTheCallAudioOnceBothPortsAreSetAndStopsWhenTheCallEnds) {
    ASSERT_TRUE(attach(program, simulator));
    PcmListener microphone;
    PcmListener output;
    const auto voice = sim::AudioSignal::noise(300ms, 9000, 5);
    simulator.setCallAudio(17, AudioChannelKind::Microphone, {voice, sim::Pace::Fast, {333}, 0ms});
    simulator.setCallAudio(17, AudioChannelKind::Output,
                           {sim::AudioSignal::tone(660.0), sim::Pace::RealTime, {640}, 0ms});
    const std::string skype = simulator.windowHandle();
    program.send(skype,
                 "#1 ALTER CALL 17 SET_CAPTURE_MIC PORT=\"" + std::to_string(microphone.port()) + "\"");
    linesAt(program, 1);
    EXPECT_EQ(microphone.connectionCount(), 0U) << "nothing streams before the output is redirected too";
    program.send(skype, "#2 ALTER CALL 17 SET_OUTPUT SOUNDCARD=\"default\", PORT=\"" +
                            std::to_string(output.port()) + "\"");

    ASSERT_TRUE(waitFor([&] {
        const auto stats = simulator.audioStats(17, AudioChannelKind::Microphone);
        return stats && stats->finished && microphone.totalBytes() == voice.render().size() &&
               output.totalBytes() > 0;
    }));
    EXPECT_EQ(microphone.received(0), voice.render());
    EXPECT_EQ(simulator.audioSent(17, AudioChannelKind::Microphone), voice.render());
    const auto changes = simulator.deviceChanges();
    ASSERT_EQ(changes.size(), 2U);
    EXPECT_EQ(changes[0].devices.port(), std::optional<uint16_t>(microphone.port()));
    EXPECT_EQ(changes[1].devices.port(), std::optional<uint16_t>(output.port()));

    simulator.sendCallStatus(17, sim::CallStatus::Finished);
    EXPECT_TRUE(waitFor([&] { return microphone.closedByPeer(0) && output.closedByPeer(0); }));
    EXPECT_TRUE(simulator.audioStats(17, AudioChannelKind::Output)->stopped);
}

} // namespace
