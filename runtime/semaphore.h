#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace runtime {

// A counting semaphore; a negative timeout waits without limit.
class semaphore {
public:
    static constexpr int32_t maximumCount = 2147483647;

    explicit semaphore(int32_t initialCount = 0);
    semaphore(const semaphore&) = delete;
    semaphore& operator=(const semaphore&) = delete;

    void release();
    [[nodiscard]] bool wait(int32_t timeoutMs);

private:
    std::mutex mutex_;
    std::condition_variable available_;
    int32_t count_;
};

} // namespace runtime
