#pragma once

#include "runtime/timer_pool.h"

#include <functional>
#include <memory>

namespace runtime {

// A periodic timer of the pool that belongs to one owner. cancel() (or destruction) removes it and waits
// for a call already under way, so the callback never runs on a destroyed owner: cancel it before the
// owner's state goes, and never while holding a lock that the callback takes. The callback may cancel
// its own registration.
class timer_registration {
public:
    timer_registration() = default;
    timer_registration(int32_t periodMs, std::function<void()> callback,
                       timer_pool& pool = timer_pool::instance());
    ~timer_registration() { cancel(); }
    timer_registration(timer_registration&& other) noexcept;
    timer_registration& operator=(timer_registration&& other) noexcept;
    timer_registration(const timer_registration&) = delete;
    timer_registration& operator=(const timer_registration&) = delete;

    void cancel();
    [[nodiscard]] bool isActive() const { return link_ != nullptr; }
    // The pool's identifier; 0 when not registered.
    [[nodiscard]] int32_t id() const { return id_; }

private:
    struct link;
    class guarded_call;

    std::shared_ptr<link> link_;
    timer_pool* pool_ = nullptr;
    int32_t id_ = 0;
};

} // namespace runtime
