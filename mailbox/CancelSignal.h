#pragma once

#include <atomic>

namespace mailbox {

// Lets another thread abort a blocked socket wait: a flag for the checks between reads and writes, and a
// pipe that wakes a poll() at once. It stays raised until reset, so a cancel that lands between two waits
// still ends the operation.
class CancelSignal {
public:
    CancelSignal();
    ~CancelSignal();
    CancelSignal(const CancelSignal&) = delete;
    CancelSignal& operator=(const CancelSignal&) = delete;

    // Safe from any thread.
    void raise();
    // Only while no wait runs on it.
    void reset();
    [[nodiscard]] bool raised() const { return raised_.load(); }
    // Readable while raised.
    [[nodiscard]] int fd() const { return readEnd_; }

private:
    std::atomic<bool> raised_{false};
    int readEnd_ = -1;
    int writeEnd_ = -1;
};

} // namespace mailbox
