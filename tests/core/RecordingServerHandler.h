#pragma once

#include "core/ServerHandler.h"

#include <string>
#include <vector>

namespace core_testing {

// A server handler that notes every call, tagged with the network key it was registered under.
class RecordingServerHandler : public core::ServerHandler {
public:
    explicit RecordingServerHandler(int32_t networkKey = 5) : tag_(std::to_string(networkKey) + " ") {}

    void onLoginAck() override { calls.push_back(tag_ + "login ack"); }
    void onLoginNac(const std::string& error) override { calls.push_back(tag_ + "login nac: " + error); }
    void onDisconnect(const std::string& reason) override { calls.push_back(tag_ + "disconnect: " + reason); }
    void onSaveMessageAck(const core::MessagePtr& message) override {
        calls.push_back(tag_ + "message ack");
        messages.push_back(message);
    }
    void onSaveChatAck(const core::ChatPtr& chat) override {
        calls.push_back(tag_ + "chat ack");
        chats.push_back(chat);
    }
    void onSaveCallAck(const core::CallRecordPtr& call) override {
        calls.push_back(tag_ + "call ack");
        callRecords.push_back(call);
    }
    void onSyncMessages(const core::MessageList&) override { calls.push_back(tag_ + "sync messages"); }

    std::vector<std::string> calls;
    core::MessageList messages;
    core::ChatList chats;
    core::CallRecordList callRecords;

private:
    std::string tag_;
};

} // namespace core_testing
