#include "core/NullServer.h"

#include "core/TrayIndicator.h"

namespace core {

void NullServer::login(const LoginData&, bool) {
    core::TrayIndicator::instance().setMailConnected(true);
    setStatus({StatusCode::LoggedIn, "Idle"});
    notifyLoginAck();
}

void NullServer::logout() {
    setStatus({StatusCode::LoggedOut, "Logged out"});
    core::TrayIndicator::instance().setMailConnected(false);
}

void NullServer::saveMessage(const MessagePtr&, bool) {}

void NullServer::saveMessages(const MessageList&, bool) {}

void NullServer::saveChats(const ChatList& chats) {
    for (const ChatPtr& chat : chats)
        notifySaveChatAck(chat);
}

void NullServer::saveRecording(const CallRecordPtr& call) {
    notifySaveCallAck(call);
}

void NullServer::flush() {}

void NullServer::backSync(int32_t, const runtime::time&, const Contact&) {}

std::vector<std::string> NullServer::getLabels() {
    return {};
}

} // namespace core
