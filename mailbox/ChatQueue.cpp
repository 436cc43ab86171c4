#include "mailbox/ChatQueue.h"

namespace mailbox {

void ChatQueue::put(core::ChatPtr chat) {
    std::erase_if(chats_, [&chat](const auto& entry) { return entry.second == chat; });
    const key position{chat->firstMessageTime(), chat.get()};
    chats_.emplace(position, std::move(chat));
}

core::ChatList ChatQueue::takeDue(const std::function<bool(const core::Chat&)>& isDue) {
    core::ChatList due;
    for (auto entry = chats_.begin(); entry != chats_.end();) {
        if (isDue(*entry->second)) {
            due.push_back(std::move(entry->second));
            entry = chats_.erase(entry);
        } else {
            ++entry;
        }
    }
    return due;
}

} // namespace mailbox
