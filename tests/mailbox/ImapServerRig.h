#pragma once

#include "core/ServerHandler.h"
#include "mailbox/ImapServerTimers.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace mailbox_testing {

// What a server told its handler, one entry per call: "ack", "nac:<text>", "disconnect:<text>".
class RecordingHandler final : public core::ServerHandler {
public:
    void onLoginAck() override { add("ack"); }
    void onLoginNac(const std::string& error) override { add("nac:" + error); }
    void onDisconnect(const std::string& reason) override { add("disconnect:" + reason); }
    void onSaveMessageAck(const core::MessagePtr&) override { add("message ack"); }
    void onSaveChatAck(const core::ChatPtr&) override { add("chat ack"); }
    void onSaveCallAck(const core::CallRecordPtr&) override { add("call ack"); }
    void onSyncMessages(const core::MessageList&) override { add("sync"); }

    [[nodiscard]] std::vector<std::string> calls() const {
        std::scoped_lock lock(lock_);
        return calls_;
    }
    [[nodiscard]] size_t count() const { return calls().size(); }

private:
    void add(std::string call) {
        std::scoped_lock lock(lock_);
        calls_.push_back(std::move(call));
    }

    mutable std::mutex lock_;
    std::vector<std::string> calls_;
};

// Timers that fire only when the test says so: the test clock of the worker's flush and reconnection.
class ManualTimers final : public mailbox::ImapServerTimers {
public:
    struct timer {
        int32_t periodMs;
        callback onTimeout;
        bool active;
    };

    [[nodiscard]] int32_t add(int32_t periodMs, callback onTimeout) override {
        std::scoped_lock lock(lock_);
        timers_.emplace(++lastId_, timer{periodMs, std::move(onTimeout), true});
        return lastId_;
    }
    void remove(int32_t timerId) override {
        std::scoped_lock lock(lock_);
        if (auto found = timers_.find(timerId); found != timers_.end())
            found->second.active = false;
    }

    // The periods of every timer added so far, in order.
    [[nodiscard]] std::vector<int32_t> periods() const {
        std::scoped_lock lock(lock_);
        std::vector<int32_t> all;
        for (const auto& [id, entry] : timers_)
            all.push_back(entry.periodMs);
        return all;
    }
    // The newest timer still registered with this period.
    [[nodiscard]] std::optional<int32_t> active(int32_t periodMs) const {
        std::scoped_lock lock(lock_);
        for (auto entry = timers_.rbegin(); entry != timers_.rend(); ++entry) {
            if (entry->second.active && entry->second.periodMs == periodMs)
                return entry->first;
        }
        return std::nullopt;
    }
    [[nodiscard]] size_t activeCount() const {
        std::scoped_lock lock(lock_);
        size_t count = 0;
        for (const auto& [id, entry] : timers_)
            count += entry.active ? 1 : 0;
        return count;
    }
    void fire(int32_t timerId) {
        callback onTimeout;
        {
            std::scoped_lock lock(lock_);
            onTimeout = timers_.at(timerId).onTimeout;
        }
        onTimeout(timerId);
    }

private:
    mutable std::mutex lock_;
    std::map<int32_t, timer> timers_;
    int32_t lastId_ = 0;
};

} // namespace mailbox_testing
