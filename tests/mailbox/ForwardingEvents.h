#pragma once

#include "mailbox/IForwardingEventObserver.h"

#include <mutex>
#include <string>
#include <vector>

namespace mailbox_testing {

// What forwarding told its observer, one entry per call: "forwarded" or "failed:<message>".
class ForwardingEvents final : public mailbox::IForwardingEventObserver {
public:
    void onForwarded() override { add("forwarded"); }
    void onForwardFailed(const std::string& error) override { add("failed:" + error); }

    [[nodiscard]] std::vector<std::string> calls() const {
        std::scoped_lock lock(lock_);
        return calls_;
    }

private:
    void add(std::string call) {
        std::scoped_lock lock(lock_);
        calls_.push_back(std::move(call));
    }

    mutable std::mutex lock_;
    std::vector<std::string> calls_;
};

} // namespace mailbox_testing
