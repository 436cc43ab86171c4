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

namespace {

// Said or emoted and delivered, with its time read only then.
std::optional<QualifyingMessage> ifQualifying(const std::shared_ptr<IChatMessage>& message) {
    const auto status = message->status();
    if (!isQualifying(message->type(), status))
        return std::nullopt;
    return QualifyingMessage{message, status, runtime::time::fromComDate(message->timestamp())};
}

} // namespace

std::optional<QualifyingMessage> newestQualifying(const CCollection<IChatMessage>& messages) {
    std::vector<std::shared_ptr<IChatMessage>> newestFirst(messages.begin(), messages.end());
    std::sort(newestFirst.begin(), newestFirst.end(),
              [](const auto& a, const auto& b) { return a->id() > b->id(); });
    for (const auto& message : newestFirst)
        if (auto qualifying = ifQualifying(message))
            return qualifying;
    return std::nullopt;
}

int32_t newestMessageId(const CCollection<IChatMessage>& messages) {
    int32_t newest = 0;
    for (const auto& message : messages)
        newest = std::max(newest, message->id());
    return newest;
}

std::map<runtime::time, QualifyingMessage> qualifyingMessages(const IChat& chat,
                                                              const std::optional<QualifyingMessage>& known) {
    std::map<runtime::time, QualifyingMessage> messages;
    for (const auto& message : chat.messages()) {
        auto qualifying = known && known->message->id() == message->id() ? known : ifQualifying(message);
        if (qualifying)
            insertAtUniqueTime(messages, qualifying->time, std::move(*qualifying));
    }
    return messages;
}

} // namespace skype
