#include "core/Server.h"

#include "tests/core/RecordingServerHandler.h"

#include <gmock/gmock.h>

#include <thread>

namespace core {
namespace {

using core_testing::RecordingServerHandler;
using testing::ElementsAre;
using testing::IsEmpty;

// A server whose only behaviour is the base's: the test drives its notifications directly.
class BareServer : public Server {
public:
    using Server::notifyDisconnect;
    using Server::notifyLoginAck;
    using Server::notifyLoginNac;
    using Server::notifySaveCallAck;
    using Server::notifySaveChatAck;
    using Server::notifySaveMessageAck;

    void login(const LoginData&, bool) override {}
    void logout() override {}
    void saveMessage(const MessagePtr&, bool) override {}
    void saveMessages(const MessageList&, bool) override {}
    void flush() override {}
    void backSync(int32_t, const runtime::time&, const Contact&) override {}
    std::vector<std::string> getLabels() override { return {}; }
};

// Handlers that all write into one journal, so the order across handlers shows.
class JournalHandler : public RecordingServerHandler {
public:
    JournalHandler(int32_t key, std::vector<std::string>& journal) : key_(key), journal_(journal) {}
    void onLoginAck() override { journal_.push_back(std::to_string(key_) + " login ack"); }
    void onLoginNac(const std::string& error) override {
        journal_.push_back(std::to_string(key_) + " login nac: " + error);
    }
    void onDisconnect(const std::string& reason) override {
        journal_.push_back(std::to_string(key_) + " disconnect: " + reason);
    }

private:
    int32_t key_;
    std::vector<std::string>& journal_;
};

class ServerTest : public testing::Test {
protected:
    BareServer server;
    std::vector<std::string> journal;
};

TEST_F(ServerTest, BroadcastsReachEveryHandlerInKeyOrder) {
    JournalHandler test(255, journal), skype(5, journal), aim(9, journal);
    server.addHandler(255, &test);
    server.addHandler(5, &skype);
    server.addHandler(9, &aim);
    server.notifyLoginAck();
    server.notifyLoginNac("bad password");
    server.notifyDisconnect("connection reset");
    EXPECT_THAT(journal, ElementsAre("5 login ack", "9 login ack", "255 login ack",
                                     "5 login nac: bad password", "9 login nac: bad password",
                                     "255 login nac: bad password", "5 disconnect: connection reset",
                                     "9 disconnect: connection reset", "255 disconnect: connection reset"));
}

TEST_F(ServerTest, AHandlerReplacesTheOneUnderItsKeyAndCanBeRemoved) {
    JournalHandler first(5, journal), second(55, journal), other(9, journal);
    server.addHandler(5, &first);
    server.addHandler(5, &second);
    server.addHandler(9, &other);
    server.notifyLoginAck();
    server.removeHandler(9);
    server.removeHandler(7); // nothing registered: no effect
    server.notifyLoginAck();
    EXPECT_THAT(journal, ElementsAre("55 login ack", "9 login ack", "55 login ack"));
}

TEST_F(ServerTest, AcknowledgementsGoOnlyToTheHandlerOfTheItemsNetwork) {
    RecordingServerHandler skype(5), aim(9);
    server.addHandler(5, &skype);
    server.addHandler(9, &aim);

    const MessagePtr message = newEmptyMessage();
    message->networkKey = 5;
    const ChatPtr chat = newChat();
    chat->setNetworkKey(9);
    const CallRecordPtr call = newCallRecord(1);
    call->networkKey = 5;
    const MessagePtr stray = newEmptyMessage();
    stray->networkKey = 7;

    server.notifySaveMessageAck(message);
    server.notifySaveChatAck(chat);
    server.notifySaveCallAck(call);
    server.notifySaveMessageAck(stray);

    EXPECT_THAT(skype.calls, ElementsAre("5 message ack", "5 call ack"));
    EXPECT_THAT(skype.messages, ElementsAre(message));
    EXPECT_THAT(skype.callRecords, ElementsAre(call));
    EXPECT_THAT(aim.calls, ElementsAre("9 chat ack"));
    EXPECT_THAT(aim.chats, ElementsAre(chat));
}

TEST_F(ServerTest, NotificationsWithoutHandlersAreDropped) {
    server.notifyLoginAck();
    server.notifySaveChatAck(newChat());
    EXPECT_THAT(journal, IsEmpty());
}

TEST_F(ServerTest, StatusStartsLoggedOutAndKeepsWhatIsSet) {
    EXPECT_EQ(server.getStatus(), (ComponentStatus{StatusCode::LoggedOut, "Logged out"}));
    server.setStatus({StatusCode::LoginError, "invalid credentials"});
    EXPECT_EQ(server.getStatus(), (ComponentStatus{StatusCode::LoginError, "invalid credentials"}));
}

TEST_F(ServerTest, TheDefaultSaveOperationsAcknowledgeNothing) {
    RecordingServerHandler skype(5);
    server.addHandler(5, &skype);
    const ChatPtr chat = newChat();
    chat->setNetworkKey(5);
    const CallRecordPtr call = newCallRecord(1);
    call->networkKey = 5;
    server.saveChat(chat, true);
    server.saveChats({chat});
    server.saveRecording(call);
    EXPECT_THAT(skype.calls, IsEmpty());
}

TEST_F(ServerTest, HandlersMayBeRegisteredWhileAnotherThreadNotifies) {
    std::thread notifier([&] {
        for (int round = 0; round < 2000; ++round)
            server.notifyLoginAck();
    });
    for (int round = 0; round < 2000; ++round) {
        JournalHandler passing(9, journal);
        server.addHandler(9, &passing);
        server.removeHandler(9);
    }
    notifier.join();
    SUCCEED(); // the sanitizers watch for use of a handler after its removal
}

} // namespace
} // namespace core
