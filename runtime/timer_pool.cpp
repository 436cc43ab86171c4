#include "runtime/timer_pool.h"

#include "runtime/singleton.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace runtime {

timer_pool::timer_pool() : thread("timer pool") {
    (void)start();
}

timer_pool::~timer_pool() {
    stop();
    scoped_lock lock(lock_);
    callbacks_.clear();
}

timer_pool& timer_pool::instance() {
    return singleton<timer_pool>::instance();
}

int32_t timer_pool::add(int32_t periodMs, std::unique_ptr<timeout_func> callback) {
    int32_t timerId = 1;
    {
        scoped_lock lock(lock_);
        for (auto it = callbacks_.begin(); it != callbacks_.end() && it->first == timerId; ++it)
            ++timerId;
        callbacks_.emplace(timerId, std::move(callback));
        schedule_.add(timerId, periodMs / tickMs, currentTick());
    }
    wakeUp_.release();
    return timerId;
}

void timer_pool::remove(int32_t timerId) {
    {
        scoped_lock lock(lock_);
        callbacks_.erase(timerId);
        schedule_.remove(timerId);
    }
    wakeUp_.release();
}

void timer_pool::requestStop() {
    thread::requestStop();
    wakeUp_.release();
}

// A wake-up before the earliest due tick (a timer added or removed) finds nothing due and sleeps again
// for the new earliest one.
void timer_pool::run() {
    while (!isStopRequested()) {
        (void)wakeUp_.wait(msUntilNextDue());
        if (!isStopRequested())
            fireDue();
    }
}

int64_t timer_pool::currentTick() const {
    return (clock::now() - start_) / std::chrono::milliseconds(tickMs);
}

int32_t timer_pool::msUntilNextDue() const {
    scoped_lock lock(lock_);
    const auto next = schedule_.nextDue();
    if (!next)
        return -1;
    const auto dueAt = start_ + std::chrono::milliseconds(*next * tickMs);
    const int64_t left = std::chrono::ceil<std::chrono::milliseconds>(dueAt - clock::now()).count();
    return static_cast<int32_t>(std::clamp<int64_t>(left, 0, std::numeric_limits<int32_t>::max()));
}

std::map<int32_t, std::unique_ptr<timeout_func>> timer_pool::collectDue() {
    std::map<int32_t, std::unique_ptr<timeout_func>> due;
    scoped_lock lock(lock_);
    for (const int32_t timerId : schedule_.takeDue(currentTick()))
        due.emplace(timerId, callbacks_.at(timerId)->clone());
    return due;
}

bool timer_pool::contains(int32_t timerId) const {
    scoped_lock lock(lock_);
    return callbacks_.contains(timerId);
}

void timer_pool::fireDue() {
    for (auto& [timerId, callback] : collectDue()) {
        // A timer removed since it was collected is not called.
        if (!contains(timerId))
            continue;
        try {
            callback->call(timerId);
        } catch (const std::exception&) {
            // A failing callback must not stop the other timers; its owner reports its own failures.
        }
    }
}

} // namespace runtime
