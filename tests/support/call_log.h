#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace testing_support {

// The calls a test observer received, one text per call, readable from the test's thread while the code
// under test adds more from its own.
class call_log {
public:
    void add(std::string call) {
        std::scoped_lock lock(lock_);
        calls_.push_back(std::move(call));
    }
    [[nodiscard]] std::vector<std::string> calls() const {
        std::scoped_lock lock(lock_);
        return calls_;
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> calls_;
};

} // namespace testing_support
