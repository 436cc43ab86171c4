#pragma once

#include "runtime/critical_section.h"
#include "runtime/pruntime_error.h"
#include "runtime/semaphore.h"

#include <cstdio>
#include <list>
#include <memory>
#include <utility>

namespace runtime {

// Disposal of items left in a queue: sole-owner pointers are deleted, shared references dropped.
struct cleaner_ptr {
    template <class T> static void clean(std::unique_ptr<T>& item) { item.reset(); }
};

struct cleaner_ref {
    template <class T> static void clean(std::shared_ptr<T>& item) { item.reset(); }
};

// A blocking queue with one consumer. The semaphore holds at most one pending count: it signals the
// change from empty to non-empty, and a consumer that finds items already queued does not wait.
template <class Item, class Cleaner = cleaner_ptr, class List = std::list<Item>> class msg_queue {
public:
    msg_queue() = default;
    msg_queue(const msg_queue&) = delete;
    msg_queue& operator=(const msg_queue&) = delete;
    ~msg_queue() { clear(); }

    void put(Item item) {
        scoped_lock lock(lock_);
        items_.push_back(std::move(item));
        if (items_.size() == 1 && !signalled_) {
            signalled_ = true;
            ready_.release();
        }
    }

    // A negative timeout waits without limit.
    [[nodiscard]] Item get(int32_t timeoutMs) {
        if (isEmpty()) {
            if (!ready_.wait(timeoutMs))
                fail("message queue timeout");
            scoped_lock lock(lock_);
            signalled_ = false;
        }
        scoped_lock lock(lock_);
        if (items_.empty())
            fail("message queue is empty");
        takePendingSignal();
        Item item = std::move(items_.front());
        items_.pop_front();
        return item;
    }

    [[nodiscard]] bool isEmpty() const {
        scoped_lock lock(lock_);
        return items_.empty();
    }

    void clear() {
        scoped_lock lock(lock_);
        for (Item& item : items_)
            Cleaner::clean(item);
        items_.clear();
        takePendingSignal();
    }

private:
    [[noreturn]] static void fail(const char* text) {
        std::printf("%s\n", text);
        throw pruntime_error(text);
    }

    void takePendingSignal() {
        if (signalled_) {
            (void)ready_.wait(-1);
            signalled_ = false;
        }
    }

    List items_;
    mutable critical_section lock_;
    semaphore ready_;
    bool signalled_ = false;
};

} // namespace runtime
