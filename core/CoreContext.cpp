#include "core/CoreContext.h"

#include "core/Plugin.h"

namespace core {

CoreContext::CoreContext(Plugin& plugin, CoreFsm& machine, CoreClock clock)
    : plugin_(plugin), machine_(machine), clock_(std::move(clock)) {}

Gui& CoreContext::gui() const {
    return plugin_.gui();
}

History& CoreContext::history() const {
    return plugin_.history();
}

Properties& CoreContext::properties() const {
    return plugin_.properties();
}

Server& CoreContext::server() const {
    return plugin_.server();
}

int32_t CoreContext::networkKey() const {
    return plugin_.properties().networkKey();
}

void CoreContext::setMuted(bool muted) {
    muteTime_ = muted ? clock_() : runtime::time();
}

bool CoreContext::isMuted(const runtime::time& messageTime) const {
    return !muteTime_.isZero() && messageTime >= muteTime_;
}

} // namespace core
