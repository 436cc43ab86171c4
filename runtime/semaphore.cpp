#include "runtime/semaphore.h"

#include "runtime/pruntime_error.h"

#include <chrono>

namespace runtime {

semaphore::semaphore(int32_t initialCount) : count_(initialCount) {
    if (initialCount < 0)
        throw pruntime_error("semaphore creation failure");
}

void semaphore::release() {
    {
        std::lock_guard lock(mutex_);
        if (count_ == maximumCount)
            return;
        ++count_;
    }
    available_.notify_one();
}

bool semaphore::wait(int32_t timeoutMs) {
    std::unique_lock lock(mutex_);
    const auto acquired = [this] { return count_ > 0; };
    if (timeoutMs < 0)
        available_.wait(lock, acquired);
    else if (!available_.wait_for(lock, std::chrono::milliseconds(timeoutMs), acquired))
        return false;
    --count_;
    return true;
}

} // namespace runtime
