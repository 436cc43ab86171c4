#pragma once

#include "core/Message.h"
#include "core/Participants.h"
#include "runtime/critical_section.h"
#include "runtime/time.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace core {

// A conversation. Participants and messages are guarded by the chat's own lock, since the messenger side
// keeps adding to a chat that storage already holds; the other fields are set before the chat is shared.
class Chat {
public:
    Chat() = default;
    Chat(const Chat& other);
    Chat& operator=(const Chat&) = delete;

    [[nodiscard]] Participants copyParticipants() const;
    void setParticipants(Participants participants);

    void addMessage(MessagePtr message);
    [[nodiscard]] MessageList copyMessages() const;
    void clearMessages();
    [[nodiscard]] bool isEmpty() const;
    // Whole seconds of the first and last message; the zero time for an empty chat.
    [[nodiscard]] runtime::time firstMessageTime() const;
    [[nodiscard]] runtime::time lastMessageTime() const;
    [[nodiscard]] std::string durationText() const;
    // The first message's clock time, empty for an empty chat.
    [[nodiscard]] std::string startTimeText() const;
    // The network key of the first message's author; 0 for an empty chat.
    [[nodiscard]] int32_t firstAuthorKind() const;

    [[nodiscard]] int32_t networkKey() const { return networkKey_; }
    void setNetworkKey(int32_t networkKey) { networkKey_ = networkKey; }
    [[nodiscard]] const std::string& topic() const { return topic_; }
    void setTopic(std::string topic) { topic_ = std::move(topic); }
    // Orders, bookmarks and names the chat; for a live chat the time of its latest message.
    [[nodiscard]] const runtime::time& timestamp() const { return timestamp_; }
    void setTimestamp(const runtime::time& timestamp) { timestamp_ = timestamp; }
    [[nodiscard]] const std::wstring& notes() const { return notes_; }
    void setNotes(std::wstring notes) { notes_ = std::move(notes); }
    // Addresses the stored chat is also sent to; empty means no forwarding.
    [[nodiscard]] const std::string& forwards() const { return forwards_; }
    void setForwards(std::string forwards) { forwards_ = std::move(forwards); }
    [[nodiscard]] bool flagged() const { return flagged_; }
    void setFlagged(bool flagged) { flagged_ = flagged; }
    // Empty means the provider's default chats folder.
    [[nodiscard]] const std::string& folder() const { return folder_; }
    void setFolder(std::string folder) { folder_ = std::move(folder); }

private:
    int32_t networkKey_ = 0;
    Participants participants_;
    MessageList messages_;
    std::string topic_;
    runtime::time timestamp_;
    std::wstring notes_;
    std::string forwards_;
    bool flagged_ = false;
    std::string folder_;
    mutable runtime::critical_section lock_;
};

using ChatPtr = std::shared_ptr<Chat>;
using ChatList = std::vector<ChatPtr>;

[[nodiscard]] ChatPtr newChat();

} // namespace core
