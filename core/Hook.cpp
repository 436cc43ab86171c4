#include "core/Hook.h"

namespace core {

Hook::Hook() : status_{StatusCode::LoggedOut, "Idle"} {}

void Hook::setHandler(HookHandler* handler) {
    runtime::scoped_lock lock(lock_);
    handler_ = handler;
}

void Hook::clearHandler() {
    setHandler(nullptr);
}

void Hook::newMessage(const MessagePtr& message) {
    runtime::scoped_lock lock(lock_);
    const runtime::time time = uniqueTime(message->time);
    recentTimestamps_.insert(time);
    lastTimestamp_ = time;
    message->time = time;
    if (handler_)
        handler_->onNewMessage(message);
    if (recentTimestamps_.size() > recentTimestampCount)
        recentTimestamps_.erase(recentTimestamps_.begin());
}

runtime::time Hook::uniqueTime(runtime::time time) const {
    for (auto taken = recentTimestamps_.lower_bound(time); taken != recentTimestamps_.end() && *taken == time;
         ++taken)
        time = time.add(runtime::time_span(0, 1));
    return time;
}

void Hook::chatUpdate(const ChatPtr& chat, bool force) {
    runtime::scoped_lock lock(lock_);
    if (handler_)
        handler_->onChatUpdate(chat, force);
}

void Hook::saveRecording(const CallRecordPtr& call) {
    runtime::scoped_lock lock(lock_);
    if (handler_)
        handler_->onSaveRecording(call);
}

runtime::time Hook::lastTimestamp() const {
    runtime::scoped_lock lock(lock_);
    return lastTimestamp_;
}

ComponentStatus Hook::getStatus() const {
    runtime::scoped_lock lock(lock_);
    return status_;
}

void Hook::setStatus(ComponentStatus status) {
    runtime::scoped_lock lock(lock_);
    status_ = std::move(status);
}

} // namespace core
