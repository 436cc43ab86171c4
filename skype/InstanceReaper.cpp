#include "skype/InstanceReaper.h"

#include <algorithm>
#include <chrono>

namespace skype {

void InstanceReaper::retire(std::function<void()> teardown) {
    std::lock_guard lock(lock_);
    std::erase_if(running_, [](const std::future<void>& teardown) {
        return teardown.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    running_.push_back(std::async(std::launch::async, std::move(teardown)));
}

void InstanceReaper::drain() {
    std::vector<std::future<void>> running;
    {
        std::lock_guard lock(lock_);
        running.swap(running_);
    }
    for (auto& teardown : running)
        teardown.wait();
}

} // namespace skype
