#pragma once

#include "core/Participants.h"

#include <cstdint>
#include <string>
#include <vector>

namespace skype {
class ISkype;
}

namespace recording {

// Everyone of the calls as Skype knows them, with the names of their custom contact groups and the local
// user as the own user. When Skype cannot be asked any more (the client went away), only the partner of
// the first call is known, as read when the recording started.
[[nodiscard]] core::Participants callParticipants(skype::ISkype& skype, const std::vector<int32_t>& callIds,
                                                  const core::Participant& firstPartner);

} // namespace recording
