#pragma once

#include "core/CallRecord.h"
#include "core/Chat.h"
#include "core/ComponentStatus.h"
#include "core/HookHandler.h"
#include "core/Message.h"
#include "runtime/critical_section.h"
#include "runtime/time.h"

#include <cstddef>
#include <set>

namespace core {

// Delivers live messenger activity to the core. Calls without a handler do nothing.
class Hook {
public:
    static constexpr size_t recentTimestampCount = 30;

    Hook();
    virtual ~Hook() = default;
    Hook(const Hook&) = delete;
    Hook& operator=(const Hook&) = delete;

    // The handler is not owned.
    void setHandler(HookHandler* handler);
    void clearHandler();

    // Moves the message's time 1 ms at a time past recent messages with the same time, so that every
    // message stays distinct as a bookmark and in the mailbox, then hands it on.
    void newMessage(const MessagePtr& message);
    void chatUpdate(const ChatPtr& chat, bool force);
    void saveRecording(const CallRecordPtr& call);

    [[nodiscard]] runtime::time lastTimestamp() const;
    [[nodiscard]] ComponentStatus getStatus() const;
    void setStatus(ComponentStatus status);

private:
    [[nodiscard]] runtime::time uniqueTime(runtime::time time) const;

    HookHandler* handler_ = nullptr;
    ComponentStatus status_;
    std::set<runtime::time> recentTimestamps_;
    runtime::time lastTimestamp_;
    mutable runtime::critical_section lock_;
};

} // namespace core
