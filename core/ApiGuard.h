#pragma once

#include "runtime/time.h"

#include <cstdint>
#include <functional>

namespace core {

// Throttles reconnections of the messenger API: the third disconnection within 20 seconds of the window's
// start is refused.
class ApiGuard {
public:
    using Clock = std::function<runtime::time()>;

    explicit ApiGuard(Clock clock = &runtime::time::now);

    // False when the attempt limit of the current window has just been reached.
    [[nodiscard]] bool disconnect();

private:
    Clock clock_;
    runtime::time windowStart_;
    int32_t attempts_ = 0;
};

} // namespace core
