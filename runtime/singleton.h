#pragma once

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

namespace runtime {

// The lock under which every process-wide singleton is created.
std::recursive_mutex& singletonCreationLock();

// A process-wide object created on first use and destroyed at exit, in reverse order of creation
// (exit handlers run last-registered first). Reaching it after its destruction is a logic error.
template <class T> class singleton {
public:
    static T& instance() {
        T* object = object_.load(std::memory_order_acquire);
        if (object)
            return *object;
        std::lock_guard lock(singletonCreationLock());
        if (destroyed_)
            throw std::logic_error("Dead Reference Detected");
        if (!object_.load(std::memory_order_relaxed)) {
            object_.store(new T, std::memory_order_release);
            std::atexit(&singleton::destroy);
        }
        return *object_.load(std::memory_order_relaxed);
    }

private:
    static void destroy() {
        std::lock_guard lock(singletonCreationLock());
        destroyed_ = true;
        delete object_.exchange(nullptr);
    }

    static inline std::atomic<T*> object_ = nullptr;
    static inline bool destroyed_ = false;
};

} // namespace runtime
