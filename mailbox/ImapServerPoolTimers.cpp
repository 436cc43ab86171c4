#include "mailbox/ImapServerPoolTimers.h"

namespace mailbox {

// Our own identifiers: the pool's is known only after the registration, and the callback needs it.
int32_t ImapServerPoolTimers::add(int32_t periodMs, callback onTimeout) {
    const int32_t id = ++lastId_;
    timers_.emplace(id, runtime::timer_registration(periodMs, [id, onTimeout] { onTimeout(id); }));
    return id;
}

void ImapServerPoolTimers::remove(int32_t timerId) {
    timers_.erase(timerId);
}

} // namespace mailbox
