#pragma once

#include "skype/SkypeEnumerations.h"

#include <string>

namespace skype {
class ISkype;
class SkypeProperties;
} // namespace skype

namespace recording {

// Tells a call partner in their chat that the call is recorded, when the notice is switched on and the
// call is a Skype-to-Skype one (a phone line has no chat).
void postRecordingNotice(skype::ISkype& skype, skype::SkypeProperties& settings, const std::string& handle,
                         skype::CallType type);

} // namespace recording
