#pragma once

#include "runtime/time.h"
#include "skype/CCollection.h"
#include "skype/SkypeEnumerations.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace skype {

class IChat;
class IChatMessage;

// Said or emoted messages that were sent, received or read: what a chat's history is made of.
[[nodiscard]] bool isQualifying(MessageType type, MessageStatus status);
[[nodiscard]] bool isQualifying(const IChatMessage& message);

// The highest message id of the list; 0 for an empty list.
[[nodiscard]] int32_t newestMessageId(const CCollection<IChatMessage>& messages);

// A qualifying message with what was read of it to find so, for the export to use rather than ask again.
struct QualifyingMessage {
    std::shared_ptr<IChatMessage> message;
    MessageStatus status;
    runtime::time time; // its own, whatever key it is filed under
};

// The newest qualifying message: the one with the highest id, since Skype numbers messages as they are
// posted, whichever order it lists them in. Messages are read only down to that one.
[[nodiscard]] std::optional<QualifyingMessage> newestQualifying(const CCollection<IChatMessage>& messages);

// The chat's qualifying messages in time order; messages of the same moment are filed 1 ms apart. A message
// already read (the index's newest) is not asked for again.
[[nodiscard]] std::map<runtime::time, QualifyingMessage>
qualifyingMessages(const IChat& chat, const std::optional<QualifyingMessage>& known = std::nullopt);

} // namespace skype
