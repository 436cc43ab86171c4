#include "sim/Dispatcher.h"

#include "runtime/log.h"

namespace sim {

Dispatcher::Dispatcher() : worker_([this](std::stop_token stop) { run(stop); }) {}

Dispatcher::~Dispatcher() {
    clear();
    worker_.request_stop();
    worker_.join();
}

void Dispatcher::post(Action action, std::chrono::milliseconds delay) {
    const std::scoped_lock guard(lock_);
    pending_.emplace(Key{std::chrono::steady_clock::now() + delay, sequence_++}, std::move(action));
    changed_ = true;
    wake_.notify_all();
}

void Dispatcher::clear() {
    const std::scoped_lock guard(lock_);
    pending_.clear();
    changed_ = true;
    wake_.notify_all();
}

bool Dispatcher::idle() const {
    const std::scoped_lock guard(lock_);
    return pending_.empty() && !running_;
}

void Dispatcher::run(std::stop_token stop) {
    std::unique_lock guard(lock_);
    while (!stop.stop_requested()) {
        if (pending_.empty()) {
            wake_.wait(guard, stop, [this] { return !pending_.empty(); });
            continue;
        }
        const auto due = pending_.begin()->first.first;
        if (due > std::chrono::steady_clock::now()) {
            changed_ = false;
            wake_.wait_until(guard, stop, due, [this] { return changed_; });
            continue;
        }
        Action action = std::move(pending_.begin()->second);
        pending_.erase(pending_.begin());
        running_ = true;
        guard.unlock();
        try {
            action();
        } catch (const std::exception& error) {
            runtime::logError("Dispatcher::run() exception: %s", error.what());
        }
        guard.lock();
        running_ = false;
    }
}

} // namespace sim
