#include "plugin/RecentMessageIds.h"

#include <gtest/gtest.h>

using skype::RecentMessageIds;

TEST(RecentMessageIdsTest, AnIdPassesOnceWhileAmongTheLastTen) {
    RecentMessageIds ids;
    EXPECT_TRUE(ids.add(42));
    EXPECT_FALSE(ids.add(42));
    for (int32_t id = 1; id <= 9; ++id)
        EXPECT_TRUE(ids.add(id));
    EXPECT_FALSE(ids.add(42)) << "42 is the tenth id back";
    EXPECT_TRUE(ids.add(10));
    EXPECT_TRUE(ids.add(42)) << "the eleventh id back is forgotten";
    EXPECT_FALSE(ids.add(10));
}
