#include "runtime/thread.h"

#include <cstdlib>
#include <exception>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>

namespace runtime {

thread::thread(std::string name, int32_t priority) : name_(std::move(name)), priority_(priority) {}

thread::~thread() {
    if (handle_.joinable())
        handle_.join();
}

bool thread::start() {
    if (isRunning())
        return true;
    reset();
    try {
        handle_ = std::thread(&thread::entry, this, terminateHandler_);
    } catch (const std::system_error&) {
        return false;
    }
    if (!started_.wait(-1) || startFailed_) {
        handle_.join();
        return false;
    }
    return true;
}

bool thread::stop() {
    requestStop();
    if (handle_.joinable()) {
        if (handle_.get_id() == std::this_thread::get_id())
            return false;
        handle_.join();
    }
    reset();
    return true;
}

void thread::requestStop() {
    stopRequested_.store(true, std::memory_order_release);
}

void thread::reset() {
    // The worker marks itself ended before it returns, so a handle still held here is joined at once.
    if (handle_.joinable())
        handle_.join();
    threadId_.store(-1, std::memory_order_release);
    stopRequested_.store(false, std::memory_order_release);
}

void thread::applyPriority() const {
    // Higher priority means a lower nice value; failing to change it is harmless.
    if (priority_ != 0)
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), -priority_);
}

void thread::entry(terminate_handler handler) {
    startFailed_ = true;
    threadId_.store(::gettid(), std::memory_order_release);
    applyPriority();
    if (!onInitialize()) {
        threadId_.store(-1, std::memory_order_release);
        started_.release();
        return;
    }
    startFailed_ = false;
    started_.release();
    try {
        run();
    } catch (...) {
        if (handler)
            handler();
        std::terminate();
    }
    onUninitialize();
    threadId_.store(-1, std::memory_order_release);
}

} // namespace runtime
