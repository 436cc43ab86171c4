#pragma once

#include "runtime/pruntime_error.h"
#include "skype/ISkypeDelegateOwner.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace skype_testing {

// Writes down what a delegate hands over, as "<window> status <n>" and "<window> text <line>".
class RecordingOwner : public skype::ISkypeDelegateOwner {
public:
    void OnAttachmentStatus(const std::string& window, skype::AttachStatus status) override {
        record(window + " status " + std::to_string(static_cast<int>(status)));
        if (onStatus)
            onStatus(window, status);
    }
    void OnSkypeMessage(const std::string& window, const std::string& text) override {
        if (text == failingText)
            throw runtime::pruntime_error("owner failed");
        record(window + " text " + text);
        if (onText)
            onText(window, text);
    }

    [[nodiscard]] std::vector<std::string> arrivals() const {
        std::lock_guard lock(lock_);
        return arrivals_;
    }
    [[nodiscard]] size_t count() const { return arrivals().size(); }
    [[nodiscard]] long count(const std::string& arrival) const {
        const auto all = arrivals();
        return std::count(all.begin(), all.end(), arrival);
    }

    // Run on the delegate thread after a status or a line was recorded.
    std::function<void(const std::string&, skype::AttachStatus)> onStatus;
    std::function<void(const std::string&, const std::string&)> onText;
    // A line whose delivery throws.
    std::string failingText = "\x01";

private:
    void record(std::string arrival) {
        std::lock_guard lock(lock_);
        arrivals_.push_back(std::move(arrival));
    }

    mutable std::mutex lock_;
    std::vector<std::string> arrivals_;
};

} // namespace skype_testing
