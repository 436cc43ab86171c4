#include "core/ApiGuard.h"

#include "runtime/log.h"

namespace core {

namespace {

constexpr runtime::time_span window(20, 0);
constexpr int32_t attemptLimit = 3;

} // namespace

ApiGuard::ApiGuard(Clock clock) : clock_(std::move(clock)), windowStart_(clock_()) {}

bool ApiGuard::disconnect() {
    const runtime::time now = clock_();
    if (now > windowStart_.add(window)) {
        windowStart_ = now;
        attempts_ = 0;
        return true;
    }
    if (++attempts_ == attemptLimit) {
        runtime::logError("ApiGuard::disconnect() attempt limit exceeded");
        return false;
    }
    return true;
}

} // namespace core
