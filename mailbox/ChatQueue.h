#pragma once

#include "core/Chat.h"
#include "runtime/time.h"

#include <functional>
#include <map>
#include <utility>

namespace mailbox {

// Chats waiting until they have gone quiet, in the order of their first messages. A chat is the same
// chat as long as it is the same record (the messenger side keeps one record per conversation), so two
// conversations whose first messages fall in the same second both stay queued.
class ChatQueue {
public:
    // Replaces the entry of the same chat, so that only its latest state is kept.
    void put(core::ChatPtr chat);
    void clear() { chats_.clear(); }
    // Removes the chats that are due and returns them in the order of their first messages.
    [[nodiscard]] core::ChatList takeDue(const std::function<bool(const core::Chat&)>& isDue);

    [[nodiscard]] size_t size() const { return chats_.size(); }

private:
    using key = std::pair<runtime::time, const core::Chat*>;

    std::map<key, core::ChatPtr> chats_;
};

} // namespace mailbox
