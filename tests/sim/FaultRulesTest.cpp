#include "sim/FaultRules.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using sim::FaultKind;
using sim::FaultRule;
using sim::FaultRules;

TEST(FaultRulesTest, FirstMatchingRuleAppliesAsOftenAsItMay) {
    FaultRules rules;
    rules.add({"GET CHAT", FaultKind::Withhold, {}, {}, 2});
    rules.add({"GET", FaultKind::Delay, 5s, {}, -1});
    struct Row {
        const char* command;
        std::optional<FaultKind> kind;
    };
    const Row rows[] = {
        {"GET CHAT #a;1 TOPIC", FaultKind::Withhold},
        {"SEARCH CHATS", std::nullopt},
        {"GET CHAT #a;1 TOPIC", FaultKind::Withhold},
        {"GET CHAT #a;1 TOPIC", FaultKind::Delay}, // the first rule is used up
        {"GET CALL 5 STATUS", FaultKind::Delay},
        {"get call 5 status", std::nullopt}, // prefixes match exactly
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        const auto rule = rules.take(row.command);
        ASSERT_EQ(rule.has_value(), row.kind.has_value());
        if (rule) {
            EXPECT_EQ(rule->kind, *row.kind);
        }
    }
    rules.clear();
    EXPECT_FALSE(rules.take("GET CALL 5 STATUS").has_value());
}

TEST(FaultRulesTest, EmptyPrefixMatchesEveryCommand) {
    FaultRules rules;
    rules.add({"", FaultKind::Withhold, {}, {}, -1});
    EXPECT_TRUE(rules.take("PROTOCOL 7").has_value());
    EXPECT_TRUE(rules.take("").has_value());
}

TEST(FaultRulesTest, ReplacementCarriesTheRequestId) {
    const FaultRule rule{"GET", FaultKind::Replace, {}, "{id} CALL 5 STATUS {id}", -1};
    EXPECT_EQ(FaultRules::replacementFor(rule, "#12"), "#12 CALL 5 STATUS #12");
    EXPECT_EQ(FaultRules::replacementFor(rule, ""), " CALL 5 STATUS ");
    EXPECT_EQ(FaultRules::replacementFor({"", FaultKind::Replace, {}, "garbage", -1}, "#1"), "garbage");
}

} // namespace
