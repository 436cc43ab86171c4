#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace sim {

// The simulator's sender thread: runs posted actions one at a time, each when its delay has passed, in
// posting order among those due together. Replies and notifications leave through it, so they reach a
// program after the call that caused them returned, and a delayed reply lets later lines overtake it.
class Dispatcher {
public:
    using Action = std::function<void()>;

    Dispatcher();
    ~Dispatcher(); // drops what is still pending; waits for the running action
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    void post(Action action, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    // Drops every pending action; one already running completes.
    void clear();
    // Nothing pending and nothing running.
    [[nodiscard]] bool idle() const;

private:
    using Key = std::pair<std::chrono::steady_clock::time_point, uint64_t>;

    void run(std::stop_token stop);

    mutable std::mutex lock_;
    std::condition_variable_any wake_;
    std::map<Key, Action> pending_;
    uint64_t sequence_ = 0;
    bool changed_ = false;
    bool running_ = false;
    std::jthread worker_;
};

} // namespace sim
