#include "core/History.h"

namespace core {

History::History() : status_{StatusCode::LoggedOut, "Idle"} {}

void History::open() {}

void History::reset() {
    clearCache();
}

MessagePtr History::getNextMessage(const runtime::time& bookmark) {
    if (MessagePtr cached = cachedAfter(bookmark))
        return cached;
    if (MessagePtr loaded = loadAfter(bookmark))
        return loaded;
    if (!reload_)
        return nullptr;
    reset();
    open();
    return loadAfter(bookmark);
}

MessagePtr History::cachedAfter(const runtime::time& bookmark) const {
    const auto found = cache_.upper_bound(bookmark);
    return found == cache_.end() ? nullptr : found->second;
}

MessagePtr History::loadAfter(const runtime::time& bookmark) {
    clearCache();
    loadMessages(bookmark);
    return cachedAfter(bookmark);
}

std::vector<Contact> History::getProfiles() {
    return {};
}

void History::putMessages(const MessageList&) {}

ChatList History::getChats(const runtime::time&, int32_t) {
    return {};
}

int32_t History::getChatCount(const runtime::time&) {
    return 0;
}

CallRecordList History::getCalls(const runtime::time&, int32_t) {
    return {};
}

int32_t History::getCallCount(const runtime::time&) {
    return 0;
}

void History::loadMessages(const runtime::time&) {}

ComponentStatus History::getStatus() const {
    runtime::scoped_lock lock(lock_);
    return status_;
}

void History::setStatus(ComponentStatus status) {
    runtime::scoped_lock lock(lock_);
    status_ = std::move(status);
}

void History::cacheMessage(const MessagePtr& message) {
    cache_[message->time] = message;
}

void History::clearCache() {
    cache_.clear();
}

} // namespace core
