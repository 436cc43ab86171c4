#include "sim/TextWords.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(TextWordsTest, SplitsTheFirstWordOffAtItsSpace) {
    EXPECT_EQ(sim::splitFirstWord("#1 GET CHAT x").word, "#1");
    EXPECT_EQ(sim::splitFirstWord("#1 GET CHAT x").rest, "GET CHAT x");
    EXPECT_EQ(sim::splitFirstWord("PROTOCOL").rest, "");
    EXPECT_EQ(sim::splitFirstWord("CHATMESSAGE #c;1  two spaces").rest, "#c;1  two spaces");
}

TEST(TextWordsTest, SplitsListsDroppingEmptyPiecesAndSpaces) {
    using Words = std::vector<std::string>;
    EXPECT_EQ(sim::splitWords("bob, carol,,  dave ", ','), (Words{"bob", "carol", "dave"}));
    EXPECT_EQ(sim::splitWords("  me   bob "), (Words{"me", "bob"}));
    EXPECT_EQ(sim::splitWords(""), Words{});
    EXPECT_EQ(sim::joinWords({"1", "2"}, ", "), "1, 2");
}

TEST(TextWordsTest, ReadsOnlyWholeNumbersThatFit) {
    EXPECT_EQ(sim::parseInt32("42"), 42);
    EXPECT_EQ(sim::parseInt32("-7"), -7);
    EXPECT_FALSE(sim::parseInt32("").has_value());
    EXPECT_FALSE(sim::parseInt32("4x").has_value());
    EXPECT_FALSE(sim::parseInt32(" 4").has_value());
    EXPECT_FALSE(sim::parseInt32("2147483648").has_value());
    EXPECT_EQ(sim::parseInt64("2147483648"), std::optional<int64_t>(2147483648LL));
}

TEST(TextWordsTest, ComparesWithoutCase) {
    EXPECT_TRUE(sim::equalsIgnoringCase("Create", "CREATE"));
    EXPECT_FALSE(sim::equalsIgnoringCase("CREATED", "CREATE"));
    EXPECT_EQ(sim::toUpper("set_output"), "SET_OUTPUT");
    EXPECT_EQ(sim::trimSpaces("  a b  "), "a b");
}

} // namespace
