#pragma once

#include "core/Gui.h"

#include <cstdint>

namespace core {

// The progress of one synchronisation as the Gui last saw it; only changes are shown.
class SyncProgress {
public:
    void report(Gui& gui, int32_t percent) {
        if (percent == reported_)
            return;
        gui.showProgress(percent);
        reported_ = percent;
    }

    // saved × scale / total, or 0 when there is no total.
    [[nodiscard]] static int32_t share(int32_t saved, int32_t total, int32_t scale) {
        return total == 0 ? 0 : static_cast<int32_t>(int64_t{saved} * scale / total);
    }

private:
    int32_t reported_ = 0;
};

} // namespace core
