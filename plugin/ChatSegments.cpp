#include "plugin/ChatSegments.h"

#include "runtime/time_span.h"

namespace skype {

namespace {

constexpr runtime::time_span longestPause(7200, 0);

} // namespace

std::vector<ChatSegment> splitIntoSegments(const std::map<runtime::time, int32_t>& messages) {
    std::vector<ChatSegment> segments;
    for (const auto& [time, id] : messages) {
        if (segments.empty() || time > segments.back().time.add(longestPause))
            segments.emplace_back();
        segments.back().time = time;
        segments.back().messageIds.push_back(id);
    }
    return segments;
}

} // namespace skype
