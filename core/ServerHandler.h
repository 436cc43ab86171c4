#pragma once

#include "core/CallRecord.h"
#include "core/Chat.h"
#include "core/Message.h"

#include <string>

namespace core {

// Receives a server's results. Called with the server's lock held: only post.
class ServerHandler {
public:
    virtual ~ServerHandler() = default;

    virtual void onLoginAck() = 0;
    virtual void onLoginNac(const std::string& error) = 0;
    virtual void onDisconnect(const std::string& reason) = 0;
    virtual void onSaveMessageAck(const MessagePtr& message) = 0;
    virtual void onSaveChatAck(const ChatPtr& chat) = 0;
    virtual void onSaveCallAck(const CallRecordPtr& call) = 0;
    virtual void onSyncMessages(const MessageList& messages) = 0;
};

} // namespace core
