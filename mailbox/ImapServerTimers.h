#pragma once

#include <cstdint>
#include <functional>

namespace mailbox {

// The periodic timers of the IMAP worker (flush and reconnect), injected so that tests drive them.
// Added and removed on the worker thread; a callback may run on any thread and only queues work.
class ImapServerTimers {
public:
    using callback = std::function<void(int32_t timerId)>;

    virtual ~ImapServerTimers() = default;

    // A repeating timer; the identifier is never 0.
    [[nodiscard]] virtual int32_t add(int32_t periodMs, callback onTimeout) = 0;
    // Once it returns, the timer's callback no longer runs.
    virtual void remove(int32_t timerId) = 0;
};

} // namespace mailbox
