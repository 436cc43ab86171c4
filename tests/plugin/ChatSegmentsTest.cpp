#include "plugin/ChatSegments.h"

#include "plugin/UniqueTimeKey.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

using skype::ChatSegment;
using skype::splitIntoSegments;

namespace {

constexpr int64_t start = 1700000000;

// Message ids 1, 2, … at these offsets (seconds, milliseconds) from the start.
std::map<runtime::time, int32_t> messagesAt(const std::vector<std::pair<int64_t, uint32_t>>& offsets) {
    std::map<runtime::time, int32_t> messages;
    int32_t id = 0;
    for (const auto& [seconds, ms] : offsets)
        messages.emplace(runtime::time(start + seconds, ms), ++id);
    return messages;
}

// Each segment as "<last message's offset in seconds>:<ids>".
std::vector<std::string> describe(const std::vector<ChatSegment>& segments) {
    std::vector<std::string> texts;
    for (const auto& segment : segments) {
        std::string text = std::to_string(segment.time.seconds() - start) + ":";
        for (const int32_t id : segment.messageIds)
            text += std::to_string(id);
        texts.push_back(text);
    }
    return texts;
}

TEST(ChatSegmentsTest, SplitsAtPausesLongerThanTwoHours) {
    struct Row {
        const char* name;
        std::vector<std::pair<int64_t, uint32_t>> offsets;
        std::vector<std::string> segments;
    };
    const std::vector<Row> rows = {
        {"no messages", {}, {}},
        {"one message", {{0, 0}}, {"0:1"}},
        {"exactly two hours apart", {{0, 0}, {7200, 0}}, {"7200:12"}},
        {"two hours and a second apart", {{0, 0}, {7201, 0}}, {"0:1", "7201:2"}},
        {"two hours and a millisecond apart", {{0, 0}, {7200, 1}}, {"0:1", "7200:2"}},
        {"the pause counts from the previous message",
         {{0, 0}, {7000, 0}, {14000, 0}, {30000, 0}},
         {"14000:123", "30000:4"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(describe(splitIntoSegments(messagesAt(row.offsets))), row.segments);
    }
}

TEST(ChatSegmentsTest, ATakenTimeMovesOnByOneMillisecondUntilFree) {
    std::map<runtime::time, std::string> items;
    const runtime::time moment(start, 998);
    EXPECT_EQ(skype::insertAtUniqueTime(items, moment, std::string("first")), moment);
    EXPECT_EQ(skype::insertAtUniqueTime(items, moment, std::string("second")), runtime::time(start, 999));
    EXPECT_EQ(skype::insertAtUniqueTime(items, moment, std::string("third")), runtime::time(start + 1, 0));
    EXPECT_EQ(items.size(), 3u);
    EXPECT_EQ(items.at(moment), "first");
    EXPECT_EQ(items.at(runtime::time(start + 1, 0)), "third");
}

} // namespace
