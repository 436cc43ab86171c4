#include "core/NetworkKey.h"

#include <gmock/gmock.h>

namespace core {
namespace {

TEST(NetworkKeyTest, KnownKeysHaveTheirNamesAndOthersAreUnknown) {
    const struct {
        int32_t key;
        std::string_view name;
    } rows[] = {
        {0, "internal"}, {1, "miranda"},  {2, "icq"},       {3, "msn"},      {4, "qip"},       {5, "skype"},
        {6, "yahoo"},    {7, "trillian"}, {8, "winmsgr"},   {9, "aim"},      {10, "implus"},   {11, "pidgin"},
        {255, "test"},   {12, "unknown"}, {254, "unknown"}, {-1, "unknown"}, {256, "unknown"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(networkKeyName(row.key), row.name);
    }
    EXPECT_EQ(networkKeyName(skypeNetworkKey), "skype");
}

} // namespace
} // namespace core
