#pragma once

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace core_testing {

// What a test component was told, in order; written from any thread.
class Journal {
public:
    void add(std::string entry) {
        std::lock_guard lock(mutex_);
        entries_.push_back(std::move(entry));
    }

    [[nodiscard]] std::vector<std::string> entries() const {
        std::lock_guard lock(mutex_);
        return entries_;
    }

    [[nodiscard]] std::vector<std::string> startingWith(std::string_view prefix) const {
        std::vector<std::string> found;
        for (const std::string& entry : entries()) {
            if (entry.starts_with(prefix))
                found.push_back(entry);
        }
        return found;
    }

    void clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }

    [[nodiscard]] size_t count(std::string_view prefix) const { return startingWith(prefix).size(); }

    [[nodiscard]] bool contains(const std::string& entry) const {
        const auto all = entries();
        return std::find(all.begin(), all.end(), entry) != all.end();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> entries_;
};

} // namespace core_testing
