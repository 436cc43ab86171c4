#pragma once

#include "skype/SkypeEnumerations.h"

#include <string>
#include <string_view>

namespace skype {

// A participant of a conference call as Skype reported it; nothing of it is read again.
class IParticipant {
public:
    IParticipant(std::string handle, std::string displayName, CallType callType)
        : handle_(std::move(handle)), displayName_(std::move(displayName)), callType_(callType) {}

    // From the value of CONF_PARTICIPANT: the handle, the call type, a word that is skipped (the
    // participant's call status), then the display name to the end, spaces included. Missing words give
    // empty texts and an unknown call type.
    [[nodiscard]] static IParticipant fromValue(std::string_view value);

    [[nodiscard]] const std::string& handle() const { return handle_; }
    [[nodiscard]] std::wstring wideHandle() const;
    [[nodiscard]] const std::string& displayName() const { return displayName_; }
    [[nodiscard]] std::wstring wideDisplayName() const;
    [[nodiscard]] CallType callType() const { return callType_; }

private:
    std::string handle_;
    std::string displayName_;
    CallType callType_;
};

} // namespace skype
