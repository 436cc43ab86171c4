#pragma once

#include <functional>
#include <future>
#include <mutex>
#include <vector>

namespace skype {

// Runs the teardown of a client that went away on a thread of its own. The teardown waits for the
// client's feedback thread, whose request in flight can only finish once the delegate thread, which
// reported the departure, is free again to take in the answer.
class InstanceReaper {
public:
    InstanceReaper() = default;
    ~InstanceReaper() { drain(); }
    InstanceReaper(const InstanceReaper&) = delete;
    InstanceReaper& operator=(const InstanceReaper&) = delete;

    void retire(std::function<void()> teardown);
    // Waits until every teardown handed over so far has finished.
    void drain();

private:
    std::mutex lock_;
    std::vector<std::future<void>> running_;
};

} // namespace skype
