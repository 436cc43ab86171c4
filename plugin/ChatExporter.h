#pragma once

#include "core/Chat.h"
#include "plugin/QualifyingMessages.h"
#include "plugin/WorkerPacing.h"
#include "runtime/time.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace skype {

class ChatIndex;
struct ChatIndexEntry;

// Reads the indexed chats from their clients as the program's chats, with their qualifying messages and
// participants; one export per object.
class ChatExporter {
public:
    ChatExporter(const ChatIndex& index, WorkerPacing pacing);

    // The chats later than the bookmark in ascending time, at most that many, skipping chats left without
    // messages. Empty when a stop was requested meanwhile; an error ends it with the chats made so far.
    [[nodiscard]] core::ChatList exportChats(const runtime::time& bookmark, int32_t maxCount);

private:
    void exportUpTo(core::ChatList& chats, const runtime::time& bookmark, int32_t maxCount);
    // Nothing when the chat got no message or a stop was requested.
    [[nodiscard]] core::ChatPtr exportEntry(const runtime::time& time, const ChatIndexEntry& entry);
    [[nodiscard]] static std::vector<QualifyingMessage> messagesOf(const ChatIndexEntry& entry);

    const ChatIndex& index_;
    const WorkerPacing pacing_;
    bool stopped_ = false;
};

} // namespace skype
