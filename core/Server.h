#pragma once

#include "core/CallRecord.h"
#include "core/Chat.h"
#include "core/ComponentStatus.h"
#include "core/Contact.h"
#include "core/LoginData.h"
#include "core/Message.h"
#include "core/ServerHandler.h"
#include "runtime/critical_section.h"
#include "runtime/time.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace core {

// Stores conversations and recordings somewhere and acknowledges them to the handler of the network
// each item belongs to.
class Server {
public:
    Server();
    virtual ~Server() = default;
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Answers through the handlers: login ack, login nac (credentials rejected) or disconnect (no
    // connection). Without force a server that is logged in only repeats its acknowledgement.
    virtual void login(const LoginData& login, bool force) = 0;
    virtual void logout() = 0;
    virtual void saveMessage(const MessagePtr& message, bool flush) = 0;
    virtual void saveMessages(const MessageList& messages, bool flush) = 0;
    virtual void saveChat(const ChatPtr& chat, bool force);
    virtual void saveChats(const ChatList& chats);
    // A chat the user chose to save, with their notes, star and label: where a copy of the same chat is
    // stored already it replaces that copy instead of counting as a duplicate; other waiting chats stay.
    virtual void saveChosenChat(const ChatPtr& chat);
    virtual void saveRecording(const CallRecordPtr& call);
    // Writes out whatever the server holds back.
    virtual void flush() = 0;
    // Hands stored messages around the time back through onSyncMessages.
    virtual void backSync(int32_t networkKey, const runtime::time& time, const Contact& contact) = 0;
    // The storage folders or labels the user may choose from.
    [[nodiscard]] virtual std::vector<std::string> getLabels() = 0;
    // See chatActivePeriodSeconds for the index.
    virtual void setChatActivePeriod(int32_t index);
    // While set, a connection failure during login is reported as a rejected login.
    virtual void setStrictLogin(bool strict);

    // The handler is not owned; one per network key, a new one replaces the old.
    void addHandler(int32_t networkKey, ServerHandler* handler);
    void removeHandler(int32_t networkKey);
    [[nodiscard]] ComponentStatus getStatus() const;
    void setStatus(ComponentStatus status);

protected:
    // Every handler, in key order.
    void notifyLoginAck();
    void notifyLoginNac(const std::string& error);
    void notifyDisconnect(const std::string& reason);
    // Only the handler of the item's network key; dropped when there is none.
    void notifySaveMessageAck(const MessagePtr& message);
    void notifySaveChatAck(const ChatPtr& chat);
    void notifySaveCallAck(const CallRecordPtr& call);

private:
    template <class Call> void broadcast(Call call);
    template <class Call> void route(int32_t networkKey, Call call);

    std::map<int32_t, ServerHandler*> handlers_;
    ComponentStatus status_;
    mutable runtime::critical_section lock_;
};

} // namespace core
