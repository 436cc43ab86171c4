#pragma once

#include <cstdint>

namespace skype {

// Where the notification sink hands every call it sees start ("CALL <id> STATUS INPROGRESS") and end
// ("... STATUS FINISHED"). The call recorder implements it and decides from the settings whether the call
// is recorded; without one, calls are not recorded.
class SkypeCallEvents {
public:
    virtual ~SkypeCallEvents() = default;

    virtual void onCallStarted(int32_t callId) = 0;
    virtual void onCallFinished(int32_t callId) = 0;
};

} // namespace skype
