#pragma once

#include "runtime/time.h"

#include <cstdint>
#include <map>
#include <vector>

namespace skype {

// A stretch of a long chat without a pause of more than two hours: keyed by its last message's time.
struct ChatSegment {
    runtime::time time;
    std::vector<int32_t> messageIds; // in time order
};

// Splits time-ordered message ids before every message that follows the previous one by more than
// 7200 seconds; the segments come in ascending time.
[[nodiscard]] std::vector<ChatSegment> splitIntoSegments(const std::map<runtime::time, int32_t>& messages);

} // namespace skype
