#include "plugin/SkypeApi.h"

#include "core/TrayIndicator.h"
#include "tests/plugin/SkypeApiFixture.h"

#include <gtest/gtest.h>

#include <string>

using skype_testing::ClientHistory;
using testing_support::waitFor;

namespace {

constexpr const char* chatName = "#me/$bob;1";

class SkypeApiRelayTest : public skype_testing::SkypeApiFixture {
protected:
    // A chat window notification, then a message whose reading shows the notification was handled.
    void openChatWindowAndSettle() {
        skype.sendChatWindow(chatName, true);
        skype.sendChatMessageStatus(1000, sim::MessageStatus::Read);
        ASSERT_TRUE(waitFor([&] { return skype.findReceived("GET CHATMESSAGE 1000").has_value(); }));
    }
    static void withOneMessage(ClientHistory& history) {
        history.chat(chatName, 1700000000);
        (void)history.message(chatName, 1700000100);
    }
};

TEST_F(SkypeApiRelayTest, AnAcceptedClientIsConnectedWhileAskedAndRelaysUntilItLeaves) {
    connect(withOneMessage);
    EXPECT_TRUE(listener.connectedWhileAsked);
    EXPECT_TRUE(api.isConnected());
    // The tray hears of it just after the listeners.
    EXPECT_TRUE(waitFor([] { return core::TrayIndicator::instance().state() != 0; }));

    openChatWindowAndSettle();
    EXPECT_TRUE(waitFor([&] { return listener.count(std::string("chat opened ") + chatName) == 1; }));

    skype.logOut();
    ASSERT_TRUE(waitFor([&] { return listener.count("disconnected") == 1; }));
    EXPECT_FALSE(api.isConnected());
    EXPECT_TRUE(waitFor([] { return core::TrayIndicator::instance().state() == 0; }));
}

TEST_F(SkypeApiRelayTest, ADeclinedClientIsNotConnectedAndRelaysNothing) {
    listener.acceptConnections = false;
    connect(withOneMessage);
    EXPECT_TRUE(listener.connectedWhileAsked);
    EXPECT_FALSE(api.isConnected());

    // History requests answer at once without asking the client.
    EXPECT_EQ(api.getChatCount({}), 0);
    EXPECT_TRUE(api.getChats({}, 10).empty());
    EXPECT_TRUE(api.getCalls({}, 10).empty());
    EXPECT_FALSE(skype.findReceived("SEARCH CHATS").has_value());

    openChatWindowAndSettle();
    EXPECT_EQ(listener.count(std::string("chat opened ") + chatName), 0);

    // Leaving and attaching again go through the same thread in order: once the second question was
    // asked, a disconnection would have been relayed.
    skype.logOut();
    skype.broadcastApiAvailable();
    ASSERT_TRUE(waitFor([&] { return listener.count("connected me") == 2; }));
    EXPECT_EQ(listener.count("disconnected"), 0);
}

TEST_F(SkypeApiRelayTest, MenuItemsAskedForWhileConnectingReachEveryClient) {
    sim::SkypeSimulator second;
    second.updateState([](sim::SkypeState& state) { ClientHistory history(state); });
    listener.whileConnecting = [this] {
        api.installMenu(skype::MenuContext::Tools, "save", "Save chat", "/opt/varnolt/icon.png");
    };
    connect();

    for (const auto* client : {&skype, &second}) {
        EXPECT_TRUE(waitFor([&] { return client->state().findMenuItem("save") != nullptr; }));
        const auto state = client->state();
        const auto* item = state.findMenuItem("save");
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->caption, "Save chat");
        EXPECT_EQ(item->context, sim::MenuContext::Tools);
    }
    EXPECT_EQ(log.countMentioning("SkypeApi::doInstallMenu"), 0);
    api.stop();
}

} // namespace
