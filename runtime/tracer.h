#pragma once

#include "runtime/log.h"

#include <cstdarg>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace runtime {

// Formats log lines: time stamp, thread identifier, level letter, the thread's contexts, the message.
class tracer {
public:
    enum flags : unsigned { timestamp = 1, threadId = 2, levelLetter = 4 };

    void setTimestampFormat(std::string format);
    void setFlags(unsigned flags);
    void setSeparator(std::string separator);
    void setMinimumLevel(log_level level);

    // The finished line with its line feed; empty when the level is below the minimum.
    [[nodiscard]] std::string formatLine(log_level level, const char* format, va_list args) const;

    void pushContext(const std::string& context);
    void popContext();

private:
    [[nodiscard]] std::string contextsOfCallingThread() const;

    mutable std::mutex lock_;
    std::string timestampFormat_ = "%b %d %H:%M:%S:%t";
    unsigned flags_ = timestamp | threadId | levelLetter;
    std::map<long, std::vector<std::string>> contexts_;
    std::string separator_;
    log_level minimumLevel_ = log_level::debug;
};

} // namespace runtime
