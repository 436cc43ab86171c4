#include "core/Server.h"

namespace core {

Server::Server() : status_{StatusCode::LoggedOut, "Logged out"} {}

void Server::saveChat(const ChatPtr&, bool) {}
void Server::saveChats(const ChatList&) {}
void Server::saveChosenChat(const ChatPtr& chat) {
    saveChats({chat});
}
void Server::saveRecording(const CallRecordPtr&) {}
void Server::setChatActivePeriod(int32_t) {}
void Server::setStrictLogin(bool) {}

void Server::addHandler(int32_t networkKey, ServerHandler* handler) {
    runtime::scoped_lock lock(lock_);
    handlers_[networkKey] = handler;
}

void Server::removeHandler(int32_t networkKey) {
    runtime::scoped_lock lock(lock_);
    handlers_.erase(networkKey);
}

ComponentStatus Server::getStatus() const {
    runtime::scoped_lock lock(lock_);
    return status_;
}

void Server::setStatus(ComponentStatus status) {
    runtime::scoped_lock lock(lock_);
    status_ = std::move(status);
}

// Handlers only post, so calling them under the lock keeps registration and delivery consistent.
template <class Call> void Server::broadcast(Call call) {
    runtime::scoped_lock lock(lock_);
    for (const auto& [networkKey, handler] : handlers_)
        call(*handler);
}

template <class Call> void Server::route(int32_t networkKey, Call call) {
    runtime::scoped_lock lock(lock_);
    const auto found = handlers_.find(networkKey);
    if (found != handlers_.end())
        call(*found->second);
}

void Server::notifyLoginAck() {
    broadcast([](ServerHandler& handler) { handler.onLoginAck(); });
}

void Server::notifyLoginNac(const std::string& error) {
    broadcast([&](ServerHandler& handler) { handler.onLoginNac(error); });
}

void Server::notifyDisconnect(const std::string& reason) {
    broadcast([&](ServerHandler& handler) { handler.onDisconnect(reason); });
}

void Server::notifySaveMessageAck(const MessagePtr& message) {
    route(message->networkKey, [&](ServerHandler& handler) { handler.onSaveMessageAck(message); });
}

void Server::notifySaveChatAck(const ChatPtr& chat) {
    route(chat->networkKey(), [&](ServerHandler& handler) { handler.onSaveChatAck(chat); });
}

void Server::notifySaveCallAck(const CallRecordPtr& call) {
    route(call->networkKey, [&](ServerHandler& handler) { handler.onSaveCallAck(call); });
}

} // namespace core
