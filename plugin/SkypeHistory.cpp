#include "plugin/SkypeHistory.h"

#include "plugin/SkypeApi.h"
#include "runtime/pruntime_error.h"

namespace skype {

using core::StatusCode;

namespace {

template <class Fetch, class ClearIndex> auto fetchRetryingOnce(Fetch fetch, ClearIndex clearIndex) {
    auto items = fetch();
    if (items.empty()) {
        clearIndex();
        items = fetch();
    }
    return items;
}

} // namespace

SkypeHistory::SkypeHistory(SkypeApi& worker, bool supported) : worker_(worker), supported_(supported) {}

void SkypeHistory::open() {
    if (worker_.isRunning())
        setStatus({StatusCode::LoggedIn, "Idle"});
    else
        setStatus({StatusCode::CommunicationError, "Skype API problem"});
}

void SkypeHistory::reset() {
    History::reset();
    worker_.clearChatCache();
    worker_.clearCallCache();
}

int32_t SkypeHistory::getMessageCount(const runtime::time&) {
    requireSupport();
    return 0;
}

std::vector<core::Contact> SkypeHistory::getContacts() {
    requireSupport();
    return {};
}

std::vector<core::Contact> SkypeHistory::getProfiles() {
    requireSupport();
    return {};
}

void SkypeHistory::loadMessages(const runtime::time&) {
    requireSupport();
}

core::ChatList SkypeHistory::getChats(const runtime::time& bookmark, int32_t count) {
    return fetchRetryingOnce([&] { return worker_.getChats(bookmark, count); },
                             [this] { worker_.clearChatCache(); });
}

int32_t SkypeHistory::getChatCount(const runtime::time& bookmark) {
    return worker_.getChatCount(bookmark);
}

core::CallRecordList SkypeHistory::getCalls(const runtime::time& bookmark, int32_t count) {
    return fetchRetryingOnce([&] { return worker_.getCalls(bookmark, count); },
                             [this] { worker_.clearCallCache(); });
}

int32_t SkypeHistory::getCallCount(const runtime::time& bookmark) {
    return worker_.getCallCount(bookmark);
}

void SkypeHistory::requireSupport() const {
    if (!supported_)
        throw runtime::pruntime_error("not supported");
}

} // namespace skype
