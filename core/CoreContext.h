#pragma once

#include "runtime/fsm_state.h"
#include "runtime/time.h"

#include <cstdint>
#include <functional>

namespace core {

class CoreFsm;
class Gui;
class History;
class Plugin;
class Properties;
class Server;

// Where the core takes the current time from; tests fix it.
using CoreClock = std::function<runtime::time()>;

// What all states of one core machine share: the plugin's components, the machine itself, the mute
// switch and whether back synchronisation runs. Touched only by the core's thread.
class CoreContext : public runtime::fsm_context {
public:
    CoreContext(Plugin& plugin, CoreFsm& machine, CoreClock clock);

    [[nodiscard]] CoreFsm& machine() const { return machine_; }
    [[nodiscard]] Gui& gui() const;
    [[nodiscard]] History& history() const;
    [[nodiscard]] Properties& properties() const;
    [[nodiscard]] Server& server() const;
    // The network that this core's items belong to.
    [[nodiscard]] int32_t networkKey() const;

    // Muting starts now: every message from this time on is stored without its text.
    void setMuted(bool muted);
    [[nodiscard]] bool isMuted(const runtime::time& messageTime) const;

    [[nodiscard]] bool isBackSyncRunning() const { return backSyncRunning_; }
    void setBackSyncRunning(bool running) { backSyncRunning_ = running; }

private:
    Plugin& plugin_;
    CoreFsm& machine_;
    runtime::time muteTime_; // zero when not muted
    bool backSyncRunning_ = false;
    CoreClock clock_;
};

} // namespace core
