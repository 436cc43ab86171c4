#pragma once

#include "core/Hook.h"

namespace skype {

// The core's hook for live Skype activity; the plugin feeds it from the Skype worker's events.
class SkypeHook final : public core::Hook {
public:
    SkypeHook();
};

} // namespace skype
