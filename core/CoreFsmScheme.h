#pragma once

#include "runtime/fsm_scheme.h"

namespace core {

// The core machine's states, events, transitions and timers; one process-wide instance, built when the
// first core machine is created.
class CoreFsmScheme : public runtime::dynamic_fsm_scheme {
protected:
    void buildTransitions() override;
    void buildWildcardTransitions() override;
    void buildTimers() override;

private:
    void addTypes();
    void addLoginRows();
    void addProfileAndContactRows();
    void addHistoryChatAndCallRows();
    void addOnTrackRows();
};

} // namespace core
