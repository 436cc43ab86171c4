#include "runtime/timer_pool.h"

#include "runtime/singleton.h"

#include <exception>

namespace runtime {

timer_pool::timer_pool() : thread("timer pool") {
    (void)start();
}

timer_pool::~timer_pool() {
    stop();
    scoped_lock lock(lock_);
    timers_.clear();
}

timer_pool& timer_pool::instance() {
    return singleton<timer_pool>::instance();
}

int32_t timer_pool::add(int32_t periodMs, std::unique_ptr<timeout_func> callback) {
    scoped_lock lock(lock_);
    int32_t timerId = 1;
    for (auto it = timers_.begin(); it != timers_.end() && it->first == timerId; ++it)
        ++timerId;
    const int32_t ticks = periodMs / tickMs;
    timers_.emplace(timerId, entry{std::move(callback), ticks, ticks});
    return timerId;
}

void timer_pool::remove(int32_t timerId) {
    scoped_lock lock(lock_);
    timers_.erase(timerId);
}

void timer_pool::requestStop() {
    thread::requestStop();
    wakeUp_.release();
}

void timer_pool::run() {
    while (!isStopRequested()) {
        if (!wakeUp_.wait(tickMs))
            tick();
    }
}

std::map<int32_t, std::unique_ptr<timeout_func>> timer_pool::collectDue() {
    std::map<int32_t, std::unique_ptr<timeout_func>> due;
    scoped_lock lock(lock_);
    for (auto& [timerId, timer] : timers_) {
        if (timer.periodTicks == 0)
            continue; // shorter than one tick: never fires
        if (timer.remainingTicks-- == 1) {
            timer.remainingTicks = timer.periodTicks;
            due.emplace(timerId, timer.callback->clone());
        }
    }
    return due;
}

bool timer_pool::contains(int32_t timerId) const {
    scoped_lock lock(lock_);
    return timers_.contains(timerId);
}

void timer_pool::tick() {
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
