#pragma once

#include "runtime/critical_section.h"
#include "runtime/semaphore.h"
#include "runtime/thread.h"
#include "runtime/timer_schedule.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>

namespace runtime {

// A callback of the timer pool, called with its timer identifier on the pool's thread.
class timeout_func {
public:
    virtual ~timeout_func() = default;
    virtual void call(int32_t timerId) = 0;
    [[nodiscard]] virtual std::unique_ptr<timeout_func> clone() const = 0;
};

// Binds a member function of an owner object as a timer callback.
template <class Owner> class timeout_funcT final : public timeout_func {
public:
    using member = void (Owner::*)(int32_t);

    timeout_funcT(Owner& owner, member function) : owner_(&owner), function_(function) {}

    void call(int32_t timerId) override { (owner_->*function_)(timerId); }
    [[nodiscard]] std::unique_ptr<timeout_func> clone() const override {
        return std::make_unique<timeout_funcT>(*this);
    }

private:
    Owner* owner_;
    member function_;
};

template <class Owner>
[[nodiscard]] std::unique_ptr<timeout_func> makeTimeout(Owner& owner, void (Owner::*function)(int32_t)) {
    return std::make_unique<timeout_funcT<Owner>>(owner, function);
}

// The process-wide periodic timers on the thread "timer pool". Periods count in ticks of 10 ms, but the
// pool sleeps until the earliest timer falls due rather than waking every tick. Callbacks run outside the
// pool's lock, so they may add or remove timers, their own included.
class timer_pool final : public thread {
public:
    static constexpr int32_t tickMs = 10;

    timer_pool();
    ~timer_pool() override;

    [[nodiscard]] static timer_pool& instance();

    // The period is rounded down to whole ticks; the identifier is the smallest free one from 1 up.
    [[nodiscard]] int32_t add(int32_t periodMs, std::unique_ptr<timeout_func> callback);
    void remove(int32_t timerId);
    void requestStop() override;

protected:
    void run() override;

private:
    using clock = std::chrono::steady_clock;

    [[nodiscard]] int64_t currentTick() const;
    // How long the pool may sleep: until the earliest due tick, or without limit (-1).
    [[nodiscard]] int32_t msUntilNextDue() const;
    void fireDue();
    [[nodiscard]] std::map<int32_t, std::unique_ptr<timeout_func>> collectDue();
    [[nodiscard]] bool contains(int32_t timerId) const;

    const clock::time_point start_ = clock::now();
    std::map<int32_t, std::unique_ptr<timeout_func>> callbacks_;
    timer_schedule schedule_;
    mutable critical_section lock_;
    semaphore wakeUp_;
};

} // namespace runtime
