#pragma once

#include "runtime/time.h"
#include "skype/SkypeEnumerations.h"

#include <map>
#include <memory>

namespace skype {

class IChat;
class IChatMessage;

// Said or emoted messages that were sent, received or read: what a chat's history is made of.
[[nodiscard]] bool isQualifying(MessageType type, MessageStatus status);
[[nodiscard]] bool isQualifying(const IChatMessage& message);

// The time of the chat's first qualifying message in the chat's own message order; the zero time when
// it has none. Messages are read only up to that one.
[[nodiscard]] runtime::time chatTime(const IChat& chat);

// The chat's qualifying messages in time order; messages of the same moment are moved 1 ms apart.
[[nodiscard]] std::map<runtime::time, std::shared_ptr<IChatMessage>> qualifyingMessages(const IChat& chat);

} // namespace skype
