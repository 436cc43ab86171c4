#pragma once

#include "core/CoreContext.h"
#include "core/CoreFsmScheme.h"
#include "runtime/fsm.h"

namespace core {

class Plugin;

// The core's state machine: logs in through the plugin's server, synchronises the existing history and
// then tracks live activity. Fed only by the core's thread.
class CoreFsm : public runtime::fsm<CoreFsmScheme> {
public:
    CoreFsm(Plugin& plugin, CoreClock clock);
};

} // namespace core
