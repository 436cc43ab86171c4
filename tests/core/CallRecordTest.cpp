#include "core/CallRecord.h"

#include "tests/core/UtcZone.h"

#include <gmock/gmock.h>

namespace core {
namespace {

TEST(CallRecordTest, DurationTextShowsHoursMinutesAndSeconds) {
    const struct {
        int32_t seconds;
        std::string expected;
    } rows[] = {
        {3725, "1:02:05"},   {7200, "2:00:00"}, {90000, "1:00:00"}, {59, "0:00:59"},
        {86399, "23:59:59"}, {0, "-----"},      {-5, "-----"},
    };
    const CallRecordPtr call = newCallRecord(1);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.seconds);
        call->durationSeconds = row.seconds;
        EXPECT_EQ(call->durationText(), row.expected);
    }
}

TEST(CallRecordTest, StartTimeTextIsTheClockTime) {
    core_testing::useUtc();
    const CallRecordPtr call = newCallRecord(1);
    const struct {
        int64_t offset;
        std::string expected;
    } rows[] = {{0, "1:02 PM"}, {-13 * 3600, "12:02 AM"}, {-3 * 3600, "10:02 AM"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected);
        call->startTime = runtime::time(core_testing::sampleSeconds + row.offset, 0);
        EXPECT_EQ(call->startTimeText(), row.expected);
    }
}

TEST(CallRecordTest, ANewRecordCarriesOnlyItsCallId) {
    const CallRecordPtr call = newCallRecord(42);
    EXPECT_EQ(call->callId, 42);
    EXPECT_EQ(call->networkKey, 0);
    EXPECT_EQ(call->recordingDecision, RecordingDecision::Undecided);
    EXPECT_EQ(call->direction, CallDirection::None);
    EXPECT_EQ(call->chat, nullptr);
    EXPECT_TRUE(call->recordingFiles.empty());
    EXPECT_TRUE(call->notes.empty() && call->forwards.empty() && call->folder.empty());
    EXPECT_FALSE(call->flagged);
}

} // namespace
} // namespace core
