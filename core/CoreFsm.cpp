#include "core/CoreFsm.h"

namespace core {

// The context keeps a reference to the machine for state changes; states use it only once the machine
// is fully built, the initial state being created without it.
CoreFsm::CoreFsm(Plugin& plugin, CoreClock clock)
    : fsm(std::make_unique<CoreContext>(plugin, *this, std::move(clock))) {}

} // namespace core
