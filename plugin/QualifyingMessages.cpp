#include "plugin/QualifyingMessages.h"

#include "plugin/UniqueTimeKey.h"
#include "skype/IChat.h"
#include "skype/IChatMessage.h"

#include <algorithm>
#include <vector>

namespace skype {

bool isQualifying(MessageType type, MessageStatus status) {
    const bool written = type == MessageType::Said || type == MessageType::Emoted;
    const bool delivered =
        status == MessageStatus::Sent || status == MessageStatus::Received || status == MessageStatus::Read;
    return written && delivered;
}

bool isQualifying(const IChatMessage& message) {
    const auto status = message.status();
    return isQualifying(message.type(), status);
}

runtime::time chatTime(const CCollection<IChatMessage>& messages) {
    std::vector<std::shared_ptr<IChatMessage>> newestFirst(messages.begin(), messages.end());
    std::sort(newestFirst.begin(), newestFirst.end(),
              [](const auto& a, const auto& b) { return a->id() > b->id(); });
    for (const auto& message : newestFirst)
        if (isQualifying(*message))
            return runtime::time::fromComDate(message->timestamp());
    return {};
}

int32_t newestMessageId(const CCollection<IChatMessage>& messages) {
    int32_t newest = 0;
    for (const auto& message : messages)
        newest = std::max(newest, message->id());
    return newest;
}

std::map<runtime::time, std::shared_ptr<IChatMessage>> qualifyingMessages(const IChat& chat) {
    std::map<runtime::time, std::shared_ptr<IChatMessage>> messages;
    for (const auto& message : chat.messages())
        if (isQualifying(*message))
            insertAtUniqueTime(messages, runtime::time::fromComDate(message->timestamp()), message);
    return messages;
}

} // namespace skype
