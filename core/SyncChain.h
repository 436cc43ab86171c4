#pragma once

#include "core/Contact.h"
#include "core/CoreContext.h"
#include "core/CoreEvents.h"
#include "runtime/fsm_state.h"

#include <cstdint>
#include <string>
#include <vector>

namespace core {

// The checks that decide, after a login or a finished synchronisation, what must be synchronised next:
// profiles, contacts, history messages, chats, calls. A check that finds work enters that state and feeds
// it the start event at once. Starting may pass through further states, and the machine keeps a left
// state only until the next change, so the checks use nothing but the context: the state that asked may
// be gone by the time a check returns.
class SyncChain {
public:
    explicit SyncChain(CoreContext& core) : core_(core) {}

    // Also completes the login towards the Gui and the History.
    [[nodiscard]] bool profiles() const;
    [[nodiscard]] bool contacts() const;
    [[nodiscard]] bool history() const;
    [[nodiscard]] bool chats() const;
    [[nodiscard]] bool calls() const;

private:
    using StoredCrc = uint32_t (Properties::*)(const std::string& identifier, int32_t networkKey);

    [[nodiscard]] std::vector<Contact> changedOnly(const std::vector<Contact>& contacts,
                                                   StoredCrc stored) const;
    void enter(runtime::fsm_id state, StartSyncEvent start) const;
    // Nothing more of this kind to synchronise: say so and show the work as done.
    void nothingMore(const char* logText) const;

    CoreContext& core_;
};

} // namespace core
