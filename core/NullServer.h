#pragma once

#include "core/Server.h"

namespace core {

// The server of offline mode: logs in at once and acknowledges chats and recordings without storing
// anything, so the bookmarks move on. Messages are not acknowledged.
class NullServer : public Server {
public:
    void login(const LoginData& login, bool force) override;
    void logout() override;
    void saveMessage(const MessagePtr& message, bool flush) override;
    void saveMessages(const MessageList& messages, bool flush) override;
    void saveChats(const ChatList& chats) override;
    void saveRecording(const CallRecordPtr& call) override;
    void flush() override;
    void backSync(int32_t networkKey, const runtime::time& time, const Contact& contact) override;
    [[nodiscard]] std::vector<std::string> getLabels() override;
};

} // namespace core
