#pragma once

#include <cstdint>

namespace mailbox {

// How long the worker waits before it reconnects: 10 s at first, 10 s longer for every failure that
// comes before the pending attempt, at most 60 s, and 10 s again once the attempt fires, the login
// succeeds or the user logs out.
class ReconnectDelay {
public:
    static constexpr int32_t stepMs = 10000;
    static constexpr int32_t limitMs = 60000;

    [[nodiscard]] int32_t milliseconds() const { return delayMs_; }
    void lengthen();
    void reset() { delayMs_ = stepMs; }

private:
    int32_t delayMs_ = stepMs;
};

} // namespace mailbox
