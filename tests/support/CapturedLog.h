#pragma once

#include "runtime/file_tracer.h"
#include "runtime/log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace testing_support {

// Every log line written while it lives, as "<level letter> <text>". A line another thread is writing as
// it goes lands in the lines it shares with that write, never in a log that is gone.
class CapturedLog {
public:
    CapturedLog() {
        runtime::log_facade::instance().bind(
            [captured = captured_](runtime::log_level level, const char* format, va_list args) {
                va_list copy;
                va_copy(copy, args);
                const int size = std::vsnprintf(nullptr, 0, format, copy);
                va_end(copy);
                std::string text(static_cast<std::size_t>(std::max(size, 0)) + 1, '\0');
                std::vsnprintf(text.data(), text.size(), format, args);
                text.pop_back();
                std::lock_guard lock(captured->lock);
                captured->lines.push_back(std::string(1, "DINWEZ"[static_cast<int>(level)]) + ' ' + text);
            },
            [](const std::string&) {}, [] {});
    }
    ~CapturedLog() { runtime::log_facade::instance().bind(runtime::file_tracer::instance()); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    [[nodiscard]] std::vector<std::string> lines() const {
        std::lock_guard lock(captured_->lock);
        return captured_->lines;
    }
    // How many lines equal this one ("W text").
    [[nodiscard]] long count(const std::string& line) const {
        const auto all = lines();
        return std::count(all.begin(), all.end(), line);
    }
    [[nodiscard]] bool contains(const std::string& line) const { return count(line) > 0; }
    // How many lines hold this text anywhere.
    [[nodiscard]] long countMentioning(const std::string& text) const {
        const auto all = lines();
        return std::count_if(all.begin(), all.end(), [&text](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    }

private:
    struct captured_lines {
        std::mutex lock;
        std::vector<std::string> lines;
    };

    std::shared_ptr<captured_lines> captured_ = std::make_shared<captured_lines>();
};

} // namespace testing_support
