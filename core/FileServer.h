#pragma once

#include "core/Server.h"

#include <filesystem>
#include <fstream>
#include <mutex>

namespace core {

// A debugging server that writes the conversation history to a text file on the caller's thread; the
// file is shared by the core's thread and the messenger's, which flushes on a disconnect.
// Without an open file nothing is written or acknowledged, so the bookmarks do not advance.
class FileServer : public Server {
public:
    // Creates or truncates the file, readable by its owner only.
    explicit FileServer(std::filesystem::path path);

    void login(const LoginData& login, bool force) override;
    void logout() override;
    void saveMessage(const MessagePtr& message, bool flush) override;
    void saveMessages(const MessageList& messages, bool flush) override;
    void saveChat(const ChatPtr& chat, bool force) override;
    void saveChats(const ChatList& chats) override;
    void flush() override;
    void backSync(int32_t networkKey, const runtime::time& time, const Contact& contact) override;
    [[nodiscard]] std::vector<std::string> getLabels() override;

private:
    void writeChat(const Chat& chat);

    std::filesystem::path path_;
    std::mutex lock_; // the file
    std::ofstream file_;
};

} // namespace core
