#pragma once

#include "mailbox/ImapServerTimers.h"
#include "runtime/timer_registration.h"

#include <map>

namespace mailbox {

// The worker's timers on the process's timer pool.
class ImapServerPoolTimers final : public ImapServerTimers {
public:
    [[nodiscard]] int32_t add(int32_t periodMs, callback onTimeout) override;
    void remove(int32_t timerId) override;

private:
    std::map<int32_t, runtime::timer_registration> timers_;
    int32_t lastId_ = 0;
};

} // namespace mailbox
