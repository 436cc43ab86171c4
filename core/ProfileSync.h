#pragma once

#include "core/CoreState.h"

#include <cstdint>

namespace core {

// Saves the user profiles whose record changed since they were last stored.
class ProfileSync : public CoreStateT<2> {
public:
    void start(StartSyncEvent& event);
    // True while acknowledgements are still awaited.
    [[nodiscard]] bool profileSaved(SaveMessageAckEvent& event);

private:
    int32_t awaited_ = 0;
};

} // namespace core
