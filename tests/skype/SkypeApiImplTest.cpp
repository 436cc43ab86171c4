#include "skype/SkypeApiImpl.h"

#include "sim/SkypeSimulator.h"
#include "skype/IChat.h"
#include "skype/ISkype.h"

#include "tests/support/CapturedLog.h"
#include "tests/skype/EngineWithClient.h"
#include "tests/skype/RecordingEvents.h"
#include "tests/skype/RecordingSink.h"
#include "tests/skype/ScriptedClient.h"
#include "tests/support/DBusSession.h"
#include "tests/support/wait_for.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <vector>

namespace skype {
namespace {

using namespace std::chrono_literals;
using testing_support::CapturedLog;
using skype_testing::EngineWithClient;
using skype_testing::RecordingEvents;
using skype_testing::RecordingSink;
using skype_testing::RecordingSinks;
using skype_testing::ScriptedClient;
using testing::ElementsAre;
using testing_support::waitFor;

constexpr uint32_t apiAvailable = 0x8001;

// Expects the call to throw a runtime error with exactly this text.
template <class Call> void expectError(Call call, const std::string& text) {
    try {
        call();
        ADD_FAILURE() << "no error, expected: " << text;
    } catch (const std::exception& error) {
        EXPECT_EQ(error.what(), text);
    }
}

std::size_t countReceived(const sim::SkypeSimulator& skype, const std::string& text) {
    const auto received = skype.received();
    return std::count_if(received.begin(), received.end(),
                         [&](const auto& command) { return command.text == text; });
}

TEST(SkypeApiImplTest, AnAttachedClientGetsAnInstanceAndProtocol7AsARawLine) {
    EngineWithClient client;

    ASSERT_EQ(client.engine.instances().size(), 1u);
    ASSERT_EQ(client.sinks.count(), 1u);
    const auto& sink = *client.sinks.first();
    EXPECT_EQ(sink.window, client.skype.windowHandle());
    EXPECT_THAT(sink.copy(sink.statuses), ElementsAre(0));
    // The line goes out before the sink hears of the attach, so before any request of the sink.
    EXPECT_THAT(client.commandsFrom(0), ElementsAre("PROTOCOL 7", "GET CURRENTUSERHANDLE"));
    EXPECT_EQ(client.skype.received().at(0).text, "PROTOCOL 7");
    EXPECT_EQ(client.skype.received().at(1).text, "#1 GET CURRENTUSERHANDLE");
    EXPECT_THAT(client.events.events(), ElementsAre("connected me"));
}

TEST(SkypeApiImplTest, SuccessTwiceKeepsTheFirstInstanceAndSendsProtocol7Twice) {
    testing_support::DBusSession bus;
    sim::SkypeSimulator skype;
    skype.updateState(skype_testing::populateClient);
    skype.setAttachScript(
        {{{sim::attach_status::success, false, {}}, {sim::attach_status::success, false, 50ms}}});
    RecordingEvents events;
    RecordingSinks sinks;
    SkypeApiImpl engine(events, sinks.factory());
    engine.createDelegate();
    engine.connect();

    ASSERT_TRUE(waitFor(
        [&] { return countReceived(skype, "PROTOCOL 7") == 2 && events.count("connected me") == 2; }));
    EXPECT_EQ(sinks.count(), 1u);
    EXPECT_EQ(engine.instances().size(), 1u);
    EXPECT_THAT(sinks.first()->copy(sinks.first()->statuses), ElementsAre(0, 0));
}

TEST(SkypeApiImplTest, TwoClientsGetAnInstanceEachInWindowOrder) {
    testing_support::DBusSession bus;
    sim::SkypeSimulator first;
    sim::SkypeSimulator second;
    first.updateState([](sim::SkypeState& state) { state.setCurrentUser("ann"); });
    second.updateState([](sim::SkypeState& state) { state.setCurrentUser("ben"); });
    RecordingEvents events;
    RecordingSinks sinks;
    SkypeApiImpl engine(events, sinks.factory());
    engine.createDelegate();
    engine.connect();

    ASSERT_TRUE(waitFor([&] { return events.events().size() == 2; }));
    EXPECT_THAT(events.events(), testing::UnorderedElementsAre("connected ann", "connected ben"));
    const bool firstIsLower = first.windowHandle() < second.windowHandle();
    const auto instances = engine.instances();
    ASSERT_EQ(instances.size(), 2u);
    EXPECT_EQ(instances[0]->currentUserHandle(), firstIsLower ? "ann" : "ben");
    EXPECT_EQ(instances[1]->currentUserHandle(), firstIsLower ? "ben" : "ann");
    const auto sinksInOrder = engine.sinks();
    ASSERT_EQ(sinksInOrder.size(), 2u);
    EXPECT_LT(dynamic_cast<RecordingSink&>(*sinksInOrder[0]).record().window,
              dynamic_cast<RecordingSink&>(*sinksInOrder[1]).record().window);
}

TEST(SkypeApiImplTest, EachAttachStatusIsLoggedAndActedOn) {
    struct Row {
        uint32_t value;
        int status;
        std::string line;
    };
    const Row rows[] = {
        {1, 1, "I SkypeApiImpl::OnAttachmentStatus() API connection pending authorization"},
        {2, 2, "W SkypeApiImpl::OnAttachmentStatus() API connection refused"},
        {apiAvailable, 4, "I SkypeEventSink::onAttachmentStatus() API available, trying to connect..."},
        {0, 0, "I SkypeApiImpl::OnAttachmentStatus() API connected"},
        {3, 3, "W SkypeApiImpl::OnAttachmentStatus() API not available"},
    };
    testing_support::DBusSession bus;
    ScriptedClient client;
    RecordingEvents events;
    RecordingSinks sinks(false);
    SkypeApiImpl engine(events, sinks.factory());
    engine.createDelegate();
    engine.connect();
    ASSERT_TRUE(waitFor([&] { return !client.program().empty(); }));

    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        CapturedLog log;
        ASSERT_EQ(client.attach(row.value), 1u);
        EXPECT_THAT(log.lines(),
                    testing::IsSupersetOf({"I SkypeApiImpl::OnAttachmentStatus() hwnd: " + client.window() +
                                               ", status: " + std::to_string(row.status),
                                           row.line}));
    }
    // Success made the instance and sent the line; not available took it away again.
    EXPECT_THAT(client.texts(), ElementsAre("PROTOCOL 7"));
    EXPECT_TRUE(engine.instances().empty());
    EXPECT_TRUE(waitFor([&] { return sinks.first()->uninitialized.load(); }));

    CapturedLog log;
    engine.OnAttachmentStatus(client.window(), static_cast<AttachStatus>(7));
    EXPECT_TRUE(log.contains("I SkypeApiImpl::OnAttachmentStatus() unknown status received: 7"));
}

TEST(SkypeApiImplTest, AClientThatNeverAnswersProtocol7HoldsUpNoOtherClient) {
    EngineWithClient client;
    ScriptedClient silent;
    silent.holdLinesContaining("PROTOCOL 7");
    client.engine.connect();
    ASSERT_TRUE(waitFor([&] { return !silent.program().empty(); }));

    auto attaching = std::async(std::launch::async, [&] { return silent.attach(0); });
    ASSERT_TRUE(waitFor([&] { return silent.isHolding(); }));

    // The other client's round trip needs the delegate thread to take in its reply. The bound is generous
    // beside a normal round trip and short beside the bus's own time-out that a blocked thread would wait.
    auto topic = std::async(std::launch::async, [&] { return client.root().chat("#me/$bob;1")->topic(); });
    ASSERT_TRUE(waitFor([&] { return topic.wait_for(0s) == std::future_status::ready; }));
    EXPECT_EQ(topic.get(), "Weekend plans");
    EXPECT_TRUE(silent.isHolding()) << "the silent client has still not answered";
    EXPECT_EQ(attaching.get(), 1u);
    EXPECT_EQ(client.engine.instances().size(), 2u);
    silent.release();
}

TEST(SkypeApiImplTest, PendingAuthorizationRunsOneRepeatingTimerUntilTheAnswer) {
    struct Row {
        const char* name;
        uint32_t answer;
    };
    const Row rows[] = {{"success", 0}, {"refused", 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        testing_support::DBusSession bus;
        ScriptedClient client;
        RecordingEvents events;
        RecordingSinks sinks(false);
        SkypeApiImpl engine(events, sinks.factory(), {.attachPendingMs = 50});
        engine.createDelegate();
        engine.connect();
        ASSERT_TRUE(waitFor([&] { return !client.program().empty(); }));

        CapturedLog log;
        client.attach(1);
        client.attach(1);
        client.attach(1);
        ASSERT_TRUE(waitFor([&] { return events.attachPendingTimeouts >= 3; }));
        EXPECT_TRUE(log.contains("I SkypeApiImpl::onAttachPendingTimeout"));

        client.attach(row.answer);
        const int fired = events.attachPendingTimeouts;
        EXPECT_FALSE(waitFor([&] { return events.attachPendingTimeouts > fired; }, 500ms));
    }
}

TEST(SkypeApiImplTest, ApiAvailableRunsOneReattachTimerWhoseFiringsDiscoverAgain) {
    testing_support::DBusSession bus;
    ScriptedClient client;
    RecordingEvents events;
    RecordingSinks sinks(false);
    SkypeApiImpl engine(events, sinks.factory(), {.reattachMs = 50});
    engine.createDelegate();
    engine.connect();
    ASSERT_TRUE(waitFor([&] { return client.discovers() == 1; }));

    CapturedLog log;
    client.broadcastAttach(apiAvailable);
    client.broadcastAttach(apiAvailable);
    // Two discovers at once, then one per firing.
    ASSERT_TRUE(waitFor([&] { return client.discovers() >= 6; }));
    EXPECT_GE(log.count("I SkypeApiImpl::onReattachTimeout() trying to reconnect..."), 2);

    // Pending authorization stops it, as success would.
    client.attach(1);
    const auto discovered = client.discovers();
    EXPECT_FALSE(waitFor([&] { return client.discovers() > discovered; }, 500ms));
}

// Two simulated clients of the same user, both attached before the test starts.
class SkypeApiImplWithTwoClients : public testing::Test {
protected:
    void SetUp() override {
        first.updateState(skype_testing::populateClient);
        second.updateState(skype_testing::populateClient);
        engine.createDelegate();
        engine.connect();
        ASSERT_TRUE(waitFor([&] { return events.count("connected me") == 2; }));
    }

    testing_support::DBusSession bus;
    sim::SkypeSimulator first;
    sim::SkypeSimulator second;
    RecordingEvents events;
    RecordingSinks sinks;
    SkypeApiImpl engine{events, sinks.factory()};
};

TEST_F(SkypeApiImplWithTwoClients, TheLastClientLeavingIsReportedAsDisconnected) {

    // Not available for a window without an instance changes nothing while others remain.
    engine.OnAttachmentStatus(":1.9999", AttachStatus::NotAvailable);
    EXPECT_EQ(engine.instances().size(), 2u);

    first.logOut();
    ASSERT_TRUE(waitFor([&] { return engine.instances().size() == 1; }));
    const auto records = sinks.records();
    const auto& firstSink = records[0]->window == first.windowHandle() ? records[0] : records[1];
    const auto& secondSink = records[0]->window == first.windowHandle() ? records[1] : records[0];
    EXPECT_TRUE(waitFor([&] { return firstSink->uninitialized.load(); }));
    EXPECT_FALSE(secondSink->uninitialized);
    EXPECT_EQ(events.count("disconnected"), 0);

    second.logOut();
    ASSERT_TRUE(waitFor([&] { return events.count("disconnected") == 1; }));
    EXPECT_TRUE(engine.instances().empty());
    EXPECT_TRUE(waitFor([&] { return secondSink->uninitialized.load(); }));

    engine.OnAttachmentStatus(":1.9999", AttachStatus::NotAvailable);
    EXPECT_EQ(events.count("disconnected"), 2);
}

TEST(SkypeApiImplTest, AClientThatVanishesWithoutAWordLeavesAsIfNotAvailableAndItsSuccessorAttaches) {
    EngineWithClient client;
    const auto sink = client.sinks.first();

    client.skype.vanish();
    ASSERT_TRUE(waitFor([&] { return client.events.count("disconnected") == 1; }));
    EXPECT_TRUE(client.engine.instances().empty());
    EXPECT_TRUE(waitFor([&] { return sink->uninitialized.load(); }));

    // Started again, the client announces itself and is discovered and attached under its new handle.
    client.skype.restart();
    client.skype.broadcastApiAvailable();
    ASSERT_TRUE(waitFor([&] { return client.events.count("connected me") == 2; }));
    const auto instances = client.engine.instances();
    ASSERT_EQ(instances.size(), 1u);
    EXPECT_EQ(instances[0]->currentUserHandle(), "me");
    EXPECT_EQ(client.sinks.records().back()->window, client.skype.windowHandle());
    EXPECT_EQ(client.events.count("disconnected"), 1);
}

TEST(SkypeApiImplTest, ARequestWaitingWhenItsClientLeavesFailsAtOnce) {
    // A reply time-out far beyond the wait below: only the departure can end the request in time.
    EngineWithClient client({.replyTimeoutMs = 120000});
    const auto root = client.engine.instances().at(0);
    client.skype.addFault({"GET CHAT #me/$bob;1 TOPIC", sim::FaultKind::Withhold, {}, {}, 1});
    auto waiting = std::async(std::launch::async, [&] { return root->chat("#me/$bob;1")->topic(); });
    ASSERT_TRUE(waitFor([&] { return client.skype.findReceived("GET CHAT #me/$bob;1 TOPIC").has_value(); }));

    client.skype.logOut();
    ASSERT_TRUE(waitFor([&] { return waiting.wait_for(0s) == std::future_status::ready; }));
    expectError([&] { (void)waiting.get(); }, "skype command timeout 'CHAT #me/$bob;1 TOPIC'");
    // The object model outlives its client; asking it fails without a wait.
    expectError([&] { (void)root->property("USER", "bob", "FULLNAME"); },
                "error executing command 'GET USER bob FULLNAME'");
}

TEST(SkypeApiImplTest, AClientLeavingWhileItsSinkSendsDoesNotBlockTheTransport) {
    testing_support::DBusSession bus;
    ScriptedClient client;
    RecordingEvents events;
    RecordingSinks sinks;
    SkypeApiImpl engine(events, sinks.factory(), {.replyTimeoutMs = 120000});
    engine.createDelegate();
    engine.connect();
    ASSERT_TRUE(waitFor([&] { return !client.program().empty(); }));

    // The sink's request on the feedback thread stays in the middle of its send.
    client.holdLinesContaining("GET CURRENTUSERHANDLE");
    ASSERT_EQ(client.attach(0), 1u);
    ASSERT_TRUE(waitFor([&] { return client.isHolding(); }));

    // Meanwhile the client leaves; the delegate thread must stay free to take in the send's answer.
    auto leaving = std::async(std::launch::async, [&] { return client.attach(3); });
    EXPECT_TRUE(waitFor([&] { return events.count("disconnected") == 1; }));
    client.release();
    EXPECT_EQ(leaving.get(), 1u);
    const auto sink = sinks.first();
    ASSERT_TRUE(waitFor([&] { return sink->uninitialized.load(); }));
    EXPECT_THAT(sink->copy(sink->errors), ElementsAre("skype command timeout 'CURRENTUSERHANDLE'"));
}

TEST(SkypeApiImplTest, AFailedSendIsAnErrorExecutingTheCommand) {
    EngineWithClient client({}, false);
    // An instance for a window that is not on the bus; its protocol line fails, and so does every request.
    CapturedLog log;
    const std::string nowhere = ":1.9999";
    client.engine.OnAttachmentStatus(nowhere, AttachStatus::Success);
    EXPECT_TRUE(waitFor([&] {
        return log.contains(
            "E SkypeApiImpl::onAttachmentStatus() exception: error executing command 'PROTOCOL 7'");
    }));
    ASSERT_EQ(client.sinks.count(), 2u);
    const auto instances = client.engine.instances();
    ASSERT_EQ(instances.size(), 2u);
    const auto& root = client.skype.windowHandle() < nowhere ? instances[1] : instances[0];
    expectError([&] { (void)root->property("USER", "bob", "FULLNAME"); },
                "error executing command '#1 GET USER bob FULLNAME'");
}

TEST(SkypeApiImplTest, AReplyThatNeverComesTimesOutAfterTenSeconds) {
    EngineWithClient client;
    client.skype.addFault({"GET SKYPEVERSION", sim::FaultKind::Withhold, {}, {}, 1});
    const auto start = std::chrono::steady_clock::now();
    expectError([&] { (void)client.root().version(); }, "skype command timeout 'SKYPEVERSION'");
    EXPECT_GE(std::chrono::steady_clock::now() - start, 9900ms);
    // The request is gone: the next one is answered normally.
    EXPECT_EQ(client.root().version(), "4.2.0.169");
}

TEST(SkypeApiImplTest, ShutdownClosesTheTransportStopsTheTimersAndTearsDownEveryInstance) {
    EngineWithClient client({.attachPendingMs = 50});
    const auto root = client.engine.instances().at(0);
    client.engine.OnAttachmentStatus(client.skype.windowHandle(), AttachStatus::PendingAuthorization);
    ASSERT_TRUE(waitFor([&] { return client.events.attachPendingTimeouts > 0; }));

    CapturedLog log;
    client.engine.onUninitialize();
    EXPECT_THAT(log.lines(), testing::IsSupersetOf({"I SkypeApiImpl::onUninitialize() enter",
                                                    "I SkypeApiImpl::onUninitialize() exit"}));
    EXPECT_TRUE(client.engine.instances().empty());
    EXPECT_TRUE(client.sinks.first()->uninitialized);
    EXPECT_EQ(client.events.count("disconnected"), 0);
    expectError([&] { (void)root->property("USER", "bob", "FULLNAME"); },
                "error executing command 'GET USER bob FULLNAME'");
    const int fired = client.events.attachPendingTimeouts;
    EXPECT_FALSE(waitFor([&] { return client.events.attachPendingTimeouts > fired; }, 300ms));
}

TEST_F(SkypeApiImplWithTwoClients, InstallMenuItemCreatesTheItemOnEveryClient) {

    CapturedLog log;
    engine.installMenuItem(MenuContext::Tools, "save", "Save chat", "/opt/varnolt/icon.png");
    // Again: Skype answers that the item exists, which is no error worth a log line.
    engine.installMenuItem(MenuContext::Tools, "save", "Save chat", "/opt/varnolt/icon.png");

    const std::string command = "CREATE MENU_ITEM save CONTEXT TOOLS CAPTION \"Save chat\" HINT \"\" ICON "
                                "\"/opt/varnolt/icon.png\" ENABLED true CONTACT_TYPE_FILTER SKYPE "
                                "ENABLE_MULTIPLE_CONTACTS true";
    for (const auto* skype : {&first, &second}) {
        const auto received = skype->received();
        ASSERT_GE(received.size(), 2u);
        EXPECT_THAT(received[received.size() - 2].text, testing::EndsWith(" " + command));
        EXPECT_THAT(received[received.size() - 1].text, testing::EndsWith(" " + command));
        const auto state = skype->state();
        const auto* item = state.findMenuItem("save");
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->contactTypeFilter, sim::ContactTypeFilter::Skype);
        EXPECT_TRUE(item->multipleContacts);
    }
    EXPECT_EQ(log.countMentioning("OnSkypeMessage() error"), 0);
}

TEST(SkypeApiImplTest, RelaysTheSinksEventsWithoutTheWindow) {
    RecordingEvents events;
    SkypeApiImpl engine(events, {});
    ISkypeEventsImpl& relay = engine;
    auto chat = std::make_shared<core::Chat>();
    chat->setTopic("Plans");
    auto message = core::newMessage(runtime::time(1700000000, 0), "Hello", core::MessageDirection::Received);

    EXPECT_TRUE(relay.onConnected(":1.5", "me"));
    events.acceptConnections = false;
    EXPECT_FALSE(relay.onConnected(":1.5", "you"));
    relay.onApiPending(":1.5");
    relay.onDisconnected(":1.5");
    relay.onChatActivity(":1.5", message);
    relay.onChatUpdate(":1.5", chat, true);
    relay.onMenuItemClicked(":1.5", "save", "bob", chat);
    relay.onChatOpened(":1.5", "#me/$bob;1");
    relay.onCallRecorded(":1.5", core::newCallRecord(17));
    relay.onAttachPendingTimeout(":1.5");

    // Disconnection comes from the engine alone, and live messages reach the program as chat updates.
    EXPECT_THAT(events.events(),
                ElementsAre("connected me", "connected you", "api pending", "chat update Plans closed",
                            "menu save bob Plans", "chat opened #me/$bob;1", "call recorded 17"));
    EXPECT_EQ(events.attachPendingTimeouts, 1);
}

} // namespace
} // namespace skype
