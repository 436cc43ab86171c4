#include "core/NullServer.h"

#include "core/TrayIndicator.h"
#include "tests/core/RecordingServerHandler.h"

#include <gmock/gmock.h>

namespace core {
namespace {

using core_testing::RecordingServerHandler;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr int32_t noMailServerState = 1;
constexpr int32_t idleState = 5;

class NullServerTest : public testing::Test {
protected:
    void SetUp() override { server.addHandler(5, &handler); }

    static ChatPtr skypeChat() {
        ChatPtr chat = newChat();
        chat->setNetworkKey(5);
        return chat;
    }

    NullServer server;
    RecordingServerHandler handler{5};
};

TEST_F(NullServerTest, LoginConnectsTheTrayAndLogoutDisconnectsIt) {
    core::TrayIndicator& tray = core::TrayIndicator::instance();
    tray.setSkypeConnected(true);
    ASSERT_EQ(tray.state(), noMailServerState);

    server.login({}, false);
    EXPECT_EQ(server.getStatus(), (ComponentStatus{StatusCode::LoggedIn, "Idle"}));
    EXPECT_THAT(handler.calls, ElementsAre("5 login ack"));
    EXPECT_EQ(tray.state(), idleState);

    server.logout();
    EXPECT_EQ(server.getStatus(), (ComponentStatus{StatusCode::LoggedOut, "Logged out"}));
    EXPECT_EQ(tray.state(), noMailServerState);
    EXPECT_THAT(handler.calls, ElementsAre("5 login ack"));
}

TEST_F(NullServerTest, ChatsFromAListAreAcknowledgedInOrder) {
    const ChatList chats = {skypeChat(), skypeChat(), skypeChat()};
    server.saveChats(chats);
    EXPECT_THAT(handler.chats, ElementsAre(chats[0], chats[1], chats[2]));
}

TEST_F(NullServerTest, RecordingsAreAcknowledged) {
    const CallRecordPtr call = newCallRecord(7);
    call->networkKey = 5;
    server.saveRecording(call);
    EXPECT_THAT(handler.callRecords, ElementsAre(call));
}

TEST_F(NullServerTest, MessagesAndSingleChatsAreNotAcknowledged) {
    const MessagePtr message = newMessage({100, 0}, "text", MessageDirection::Received);
    message->networkKey = 5;
    server.saveMessage(message, true);
    server.saveMessages({message, message}, true);
    server.saveChat(skypeChat(), true);
    server.flush();
    server.backSync(5, {100, 0}, Contact());
    EXPECT_THAT(handler.calls, IsEmpty());
    EXPECT_THAT(server.getLabels(), IsEmpty());
}

} // namespace
} // namespace core
