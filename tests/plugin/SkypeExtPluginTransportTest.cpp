#include "plugin/SkypeExtPlugin.h"

#include "tests/plugin/PluginSamples.h"
#include "tests/plugin/SkypeExtPluginImapRig.h"
#include "tests/skype/EngineWithClient.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing_support::waitFor;

namespace sim {

// Names the transport in the test's messages.
void PrintTo(Transport transport, std::ostream* out) {
    *out << (transport == Transport::SkypeApi ? "SkypeApi" : "DiscoverMapping");
}

} // namespace sim

namespace {

using namespace skype_testing::samples;

// The whole plugin into Dovecot, once against a Skype on the discover mapping and once against one on
// Skype's own Linux transport.
class SkypeExtPluginTransportTest : public skype_testing::SkypeExtPluginImapRig,
                                    public testing::WithParamInterface<sim::Transport> {
protected:
    // The plugin running with one attached client of that state, which joined the bus once the core's
    // first synchronisation was over; the synchronisation on its connection is over too.
    sim::SkypeSimulator& startWithClient(const std::function<void(sim::SkypeState&)>& populate) {
        useMailbox();
        startPlugin();
        if (GetParam() == sim::Transport::DiscoverMapping)
            return connectClient(populate);
        auto options = skype_testing::optionsOn(sim::Transport::SkypeApi);
        options.onBus = false;
        auto& client = *clients.emplace_back(std::make_unique<sim::SkypeSimulator>(options));
        client.updateState(populate);
        client.restart();
        EXPECT_TRUE(waitFor([&] { return tray.count("connect dialog closed") == 1; }));
        waitForSynchronisations(1);
        return client;
    }
};

TEST_P(SkypeExtPluginTransportTest, PastChatsAreExportedIntoTheChatsFolderOnce) {
    (void)startWithClient(pastChats);

    ASSERT_TRUE(waitFor([&] { return chatBookmark() == lastPastChat; }));
    std::vector<std::string> subjects;
    for (const auto& mail : mails("Skype chats"))
        subjects.push_back(mail.subject);
    EXPECT_THAT(subjects, ElementsAre("Skype chat: Plans", "Skype chat", "Skype group chat: Trip"));
}

TEST_P(SkypeExtPluginTransportTest, ALiveChatIsStoredOnceTheUserClosesItsWindow) {
    auto& client = startWithClient([](sim::SkypeState& state) {
        users(state);
        state.addChat({bobChat, base, "Plans", false, {"me", "bob"}, {"bob", "me"}, {}});
    });
    client.updateState([](sim::SkypeState& state) {
        message(state, 101, bobChat, "bob", "Bob Builder", base + 100, "Hello there");
        message(state, 102, bobChat, "me", "Me Myself", base + 200, "Hi Bob");
    });
    client.sendChatMessageStatus(101, sim::MessageStatus::Read);
    client.sendChatMessageStatus(102, sim::MessageStatus::Sent);
    client.sendChatWindow(bobChat, false);

    ASSERT_TRUE(waitFor([&] { return chatBookmark() == base + 200; }));
    const auto stored = mails("Skype chats");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].subject, "Skype chat: Plans");
    EXPECT_THAT(stored[0].html, AllOf(HasSubstr("Hello there"), HasSubstr("Hi Bob")));
}

TEST_P(SkypeExtPluginTransportTest, ARecordedCallArrivesWithItsRecordingAttached) {
    tray.decision = core::RecordingDecision::Store;
    auto& client = startWithClient(callWithBob);

    recordCall(client, skype_testing::bobCall);
    client.sendCallStatus(skype_testing::bobCall, sim::CallStatus::Finished);

    ASSERT_TRUE(waitFor([&] { return tray.count("call recorded") == 1; }));
    expectCallStored(tray.calls().at(0), "Bob Builder <bob@skype.invalid>");
}

TEST_P(SkypeExtPluginTransportTest, ACallWhoseSkypeVanishesIsStoredWithWhatWasRecorded) {
    tray.decision = core::RecordingDecision::Store;
    auto& client = startWithClient(callWithBob);

    recordCall(client, skype_testing::bobCall);
    client.vanish();

    ASSERT_TRUE(waitFor([&] { return tray.count("call recorded") == 1; }));
    EXPECT_EQ(tray.count("skype disconnected"), 1);
    expectCallStored(tray.calls().at(0), "Bob Builder <bob@skype.invalid>");
}

INSTANTIATE_TEST_SUITE_P(Transports, SkypeExtPluginTransportTest,
                         testing::Values(sim::Transport::DiscoverMapping, sim::Transport::SkypeApi),
                         [](const testing::TestParamInfo<sim::Transport>& info) {
                             return testing::PrintToString(info.param);
                         });

class SkypeExtPluginSkypeApiTest : public skype_testing::SkypeExtPluginRig {};

TEST_F(SkypeExtPluginSkypeApiTest, ASkypeOnTheBusBeforeThePluginStartsIsAttachedAtTheStart) {
    useOfflineMode();
    auto& client = *clients.emplace_back(
        std::make_unique<sim::SkypeSimulator>(skype_testing::optionsOn(sim::Transport::SkypeApi)));
    client.updateState(users);

    launchPlugin();

    // It may attach before the tray window's observer is in place.
    EXPECT_TRUE(waitFor([&] { return log.contains("I Skype API connected, Skype ID: me"); }));
    EXPECT_THAT(client.attachedPrograms(), testing::SizeIs(1));
}

TEST_F(SkypeExtPluginSkypeApiTest, ASkypeThatRefusesTheProgramLeavesItRefusedAndSaysWhy) {
    useOfflineMode();
    auto& client = *clients.emplace_back(
        std::make_unique<sim::SkypeSimulator>(skype_testing::optionsOn(sim::Transport::SkypeApi)));
    client.updateState(users);
    client.setNameAnswers({sim::name_answer::refused});

    launchPlugin();

    ASSERT_TRUE(
        waitFor([&] { return log.contains("W SkypeApiImpl::OnAttachmentStatus() API connection refused"); }));
    EXPECT_TRUE(
        log.contains("W CSkypeApiDelegate::onName() Skype refused the program: ERROR 68 Access denied"));
    EXPECT_TRUE(client.attachedPrograms().empty());
    EXPECT_EQ(tray.count("connect dialog closed"), 0);
    EXPECT_FALSE(client.findReceived("PROTOCOL").has_value()) << "nothing is sent after a refusal";
}

} // namespace
