#include "plugin/ChatExporter.h"

#include "plugin/ChatIndex.h"
#include "plugin/LoggedCall.h"
#include "plugin/QualifyingMessages.h"
#include "runtime/log.h"
#include "skype/ChatMessageConversion.h"
#include "skype/IChat.h"
#include "skype/IChatMessage.h"
#include "skype/ISkype.h"

namespace skype {

ChatExporter::ChatExporter(const ChatIndex& index, WorkerPacing pacing)
    : index_(index), pacing_(std::move(pacing)) {}

core::ChatList ChatExporter::exportChats(const runtime::time& bookmark, int32_t maxCount) {
    core::ChatList chats;
    callLoggingErrors("SkypeApi::doGetChats", [&] { exportUpTo(chats, bookmark, maxCount); });
    return chats;
}

void ChatExporter::exportUpTo(core::ChatList& chats, const runtime::time& bookmark, int32_t maxCount) {
    const auto& entries = index_.entries();
    for (auto entry = entries.upper_bound(bookmark);
         entry != entries.end() && static_cast<int32_t>(chats.size()) < maxCount; ++entry) {
        auto chat = exportEntry(entry->first, entry->second);
        if (stopped_) {
            runtime::logWarning("SkypeApi::doGetChats() terminated");
            chats.clear();
            return;
        }
        if (chat)
            chats.push_back(std::move(chat));
    }
}

core::ChatPtr ChatExporter::exportEntry(const runtime::time& time, const ChatIndexEntry& entry) {
    auto chat = core::newChat();
    chat->setTimestamp(time);
    chat->setFlagged(entry.chat->bookmarked() != 0);
    if (auto topic = entry.chat->topic(); !topic.empty())
        chat->setTopic(std::move(topic));
    for (const auto& message : messagesOf(entry)) {
        if (auto record = messageFrom(*message.message, *entry.skype, message.status, message.time))
            chat->addMessage(std::move(record));
        if (pacing_.stopRequested()) {
            stopped_ = true;
            return nullptr;
        }
        pacing_.pause();
    }
    if (chat->isEmpty())
        return nullptr;
    chat->setParticipants(participantsOf(*entry.chat, *entry.skype));
    return chat;
}

// A segment's messages as the index read them; a whole chat's are read here but for the newest, which the
// index read.
std::vector<QualifyingMessage> ChatExporter::messagesOf(const ChatIndexEntry& entry) {
    if (!entry.messages.empty())
        return entry.messages;
    std::vector<QualifyingMessage> messages;
    for (auto& [time, message] : qualifyingMessages(*entry.chat, entry.newest))
        messages.push_back(std::move(message));
    return messages;
}

} // namespace skype
