#pragma once

#include "runtime/time.h"
#include "skype/CCollection.h"
#include "skype/SkypeEnumerations.h"

#include <cstdint>
#include <map>
#include <memory>

namespace skype {

class IChat;
class IChatMessage;

// Said or emoted messages that were sent, received or read: what a chat's history is made of.
[[nodiscard]] bool isQualifying(MessageType type, MessageStatus status);
[[nodiscard]] bool isQualifying(const IChatMessage& message);

// The time of the newest qualifying message: the one with the highest id, since Skype numbers messages as
// they are posted, whichever order it lists them in. The zero time when there is none. Messages are read
// only down to that one.
[[nodiscard]] runtime::time chatTime(const CCollection<IChatMessage>& messages);

// The highest message id of the list; 0 for an empty list.
[[nodiscard]] int32_t newestMessageId(const CCollection<IChatMessage>& messages);

// The chat's qualifying messages in time order; messages of the same moment are moved 1 ms apart.
[[nodiscard]] std::map<runtime::time, std::shared_ptr<IChatMessage>> qualifyingMessages(const IChat& chat);

} // namespace skype
