#pragma once

#include "core/History.h"
#include "tests/core/Journal.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace core_testing {

// The messenger's existing history as a test sets it up before the core starts.
struct HistoryScript {
    core::MessageList messages;
    std::vector<core::Contact> contacts;
    std::vector<core::Contact> profiles;
    core::ChatList chats;
    core::CallRecordList calls;
    // Counts to claim instead of the number of chats or calls after the bookmark, for a source whose
    // count and list disagree.
    std::optional<int32_t> chatCount;
    std::optional<int32_t> callCount;
};

// A history source over a script; the base class's message cache does the paging, as for a real source.
class ScriptedHistory : public core::History {
public:
    ScriptedHistory(const HistoryScript& script, Journal& journal) : script_(script), journal_(journal) {}

    void open() override { journal_.add("open"); }
    void reset() override {
        History::reset();
        journal_.add("reset");
    }
    int32_t getMessageCount(const runtime::time& bookmark) override {
        return static_cast<int32_t>(
            std::count_if(script_.messages.begin(), script_.messages.end(),
                          [&](const auto& message) { return message->time > bookmark; }));
    }
    std::vector<core::Contact> getContacts() override { return script_.contacts; }
    std::vector<core::Contact> getProfiles() override { return script_.profiles; }
    void putMessages(const core::MessageList& messages) override {
        journal_.add("put messages " + std::to_string(messages.size()));
    }
    core::ChatList getChats(const runtime::time& bookmark, int32_t count) override {
        return after(script_.chats, bookmark, count, [](const auto& chat) { return chat->timestamp(); });
    }
    int32_t getChatCount(const runtime::time& bookmark) override {
        return script_.chatCount.value_or(static_cast<int32_t>(getChats(bookmark, 1000000).size()));
    }
    core::CallRecordList getCalls(const runtime::time& bookmark, int32_t count) override {
        return after(script_.calls, bookmark, count, [](const auto& call) { return call->startTime; });
    }
    int32_t getCallCount(const runtime::time& bookmark) override {
        return script_.callCount.value_or(static_cast<int32_t>(getCalls(bookmark, 1000000).size()));
    }
    void loadMessages(const runtime::time& bookmark) override {
        for (const core::MessagePtr& message : script_.messages) {
            if (message->time > bookmark)
                cacheMessage(message);
        }
    }

private:
    // The first `count` items later than the bookmark, earliest first.
    template <class List, class TimeOf>
    static List after(const List& items, const runtime::time& bookmark, int32_t count, TimeOf timeOf) {
        List later;
        std::copy_if(items.begin(), items.end(), std::back_inserter(later),
                     [&](const auto& item) { return timeOf(item) > bookmark; });
        std::sort(later.begin(), later.end(),
                  [&](const auto& left, const auto& right) { return timeOf(left) < timeOf(right); });
        if (later.size() > static_cast<size_t>(count))
            later.resize(static_cast<size_t>(count));
        return later;
    }

    const HistoryScript& script_;
    Journal& journal_;
};

} // namespace core_testing
