#include "runtime/timer_registration.h"

#include "runtime/critical_section.h"

#include <utility>

namespace runtime {

struct timer_registration::link {
    critical_section lock; // held for the whole call, so cutting waits for a call under way
    std::function<void()> callback;
    bool cut = false;
};

class timer_registration::guarded_call final : public timeout_func {
public:
    explicit guarded_call(std::shared_ptr<link> target) : link_(std::move(target)) {}

    void call(int32_t) override {
        scoped_lock lock(link_->lock);
        if (!link_->cut)
            link_->callback();
    }
    [[nodiscard]] std::unique_ptr<timeout_func> clone() const override {
        return std::make_unique<guarded_call>(link_);
    }

private:
    std::shared_ptr<link> link_;
};

timer_registration::timer_registration(int32_t periodMs, std::function<void()> callback, timer_pool& pool)
    : link_(std::make_shared<link>()), pool_(&pool) {
    link_->callback = std::move(callback);
    id_ = pool.add(periodMs, std::make_unique<guarded_call>(link_));
}

timer_registration::timer_registration(timer_registration&& other) noexcept
    : link_(std::move(other.link_)), pool_(other.pool_), id_(std::exchange(other.id_, 0)) {}

timer_registration& timer_registration::operator=(timer_registration&& other) noexcept {
    if (this != &other) {
        cancel();
        link_ = std::move(other.link_);
        pool_ = other.pool_;
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void timer_registration::cancel() {
    if (!link_)
        return;
    pool_->remove(std::exchange(id_, 0));
    {
        scoped_lock lock(link_->lock);
        link_->cut = true;
    }
    link_.reset();
}

} // namespace runtime
