#include "core/ChatActivePeriod.h"

#include <gmock/gmock.h>

namespace core {
namespace {

TEST(ChatActivePeriodTest, IndexSelectsThePeriodAndAnythingElseGivesTwoHours) {
    const struct {
        int32_t index;
        int32_t seconds;
    } rows[] = {
        {0, 1800},  {1, 3600}, {2, 7200},   {3, 14400}, {4, 28800},
        {5, 43200}, {6, 7200}, {100, 7200}, {-1, 7200},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(chatActivePeriodSeconds(row.index), row.seconds);
    }
}

} // namespace
} // namespace core
