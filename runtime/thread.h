#pragma once

#include "runtime/semaphore.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace runtime {

// Called when an exception escapes a worker's run; it is expected to end the process.
using terminate_handler = void (*)();

// A worker owning one system thread. start() returns only after onInitialize has run on the new thread;
// the stop protocol is requestStop (flag plus whatever wakes the subclass's loop) followed by a join.
// A subclass whose thread may still run when it is destroyed calls stop() in its own destructor.
class thread {
public:
    thread(std::string name, int32_t priority = 0);
    virtual ~thread();
    thread(const thread&) = delete;
    thread& operator=(const thread&) = delete;

    [[nodiscard]] bool start();
    bool stop();
    virtual void requestStop();

    [[nodiscard]] bool isStopRequested() const { return stopRequested_.load(std::memory_order_acquire); }
    [[nodiscard]] bool isRunning() const { return threadId_.load(std::memory_order_acquire) != -1; }
    [[nodiscard]] const std::string& name() const { return name_; }
    // The system's identifier of the running thread (its entry in /proc/self/task); -1 when not running.
    [[nodiscard]] int64_t systemId() const { return threadId_.load(std::memory_order_acquire); }
    void setTerminateHandler(terminate_handler handler) { terminateHandler_ = handler; }

protected:
    virtual void run() = 0;
    virtual bool onInitialize() { return true; }
    virtual void onUninitialize() {}

private:
    void entry(terminate_handler handler);
    void reset();
    void applyPriority() const;

    std::string name_;
    int32_t priority_;
    terminate_handler terminateHandler_ = nullptr;
    semaphore started_;
    std::thread handle_;
    std::atomic<int64_t> threadId_ = -1;
    std::atomic<bool> stopRequested_ = false;
    bool startFailed_ = true;
};

} // namespace runtime
