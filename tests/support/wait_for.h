#pragma once

#include <chrono>
#include <thread>

namespace testing_support {

// Polls a condition until it holds or the deadline passes; tests wait on outcomes, never on fixed sleeps.
// A benchmark that times what it waits for polls more often.
template <class Predicate>
[[nodiscard]] bool waitFor(Predicate predicate, std::chrono::milliseconds timeout = std::chrono::seconds(10),
                           std::chrono::microseconds period = std::chrono::milliseconds(2)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return predicate();
        std::this_thread::sleep_for(period);
    }
    return true;
}

} // namespace testing_support
