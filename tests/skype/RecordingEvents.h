#pragma once

#include "skype/ISkypeEvents.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace skype_testing {

// The engine's event target as the Skype worker would be, writing down what arrives as text:
// "connected me", "disconnected", "chat update #me/$bob;1 closed", "menu m1 bob #me/$bob;1", ...
class RecordingEvents : public skype::ISkypeEvents {
public:
    bool onConnected(const std::string& skypeId) override {
        record("connected " + skypeId);
        return acceptConnections;
    }
    void onApiPending() override { record("api pending"); }
    void onDisconnected() override { record("disconnected"); }
    void onChatActivity(const core::MessagePtr& message) override {
        record("chat activity " + message->text);
    }
    void onChatUpdate(const core::ChatPtr& chat, bool closed) override {
        record("chat update " + chat->topic() + (closed ? " closed" : " open"));
    }
    void onMenuItemClicked(const std::string& menuItemId, const std::string& userHandle,
                           const core::ChatPtr& chat) override {
        record("menu " + menuItemId + " " + userHandle + " " + chat->topic());
    }
    void onChatOpened(const std::string& chatName) override { record("chat opened " + chatName); }
    void onCallRecorded(const core::CallRecordPtr& call) override {
        record("call recorded " + std::to_string(call->callId));
    }
    void onAttachPendingTimeout() override { ++attachPendingTimeouts; }

    [[nodiscard]] std::vector<std::string> events() const {
        std::lock_guard lock(lock_);
        return events_;
    }
    [[nodiscard]] long count(const std::string& event) const {
        const auto all = events();
        return std::count(all.begin(), all.end(), event);
    }

    std::atomic<bool> acceptConnections = true;
    std::atomic<int> attachPendingTimeouts = 0;

private:
    void record(std::string event) {
        std::lock_guard lock(lock_);
        events_.push_back(std::move(event));
    }

    mutable std::mutex lock_;
    std::vector<std::string> events_;
};

} // namespace skype_testing
