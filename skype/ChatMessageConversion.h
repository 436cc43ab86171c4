#pragma once

#include "core/Message.h"
#include "core/Participants.h"
#include "runtime/time.h"
#include "skype/SkypeEnumerations.h"

namespace skype {

class IChat;
class IChatMessage;
class ISkype;

// A Skype chat message as the program's record: incoming unless Skype sent it or the current user wrote
// it. Nothing for the recording notice the program posts itself. Each read is a Skype request.
[[nodiscard]] core::MessagePtr messageFrom(const IChatMessage& message, ISkype& skype);
// The same, with the status and the time already read.
[[nodiscard]] core::MessagePtr messageFrom(const IChatMessage& message, ISkype& skype, MessageStatus status,
                                           const runtime::time& time);

// The chat's members and posters other than the current user, and the current user as the own entry.
[[nodiscard]] core::Participants participantsOf(const IChat& chat, ISkype& skype);

} // namespace skype
