#include "skype/ReplyLedger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skype {
namespace {

TEST(ReplyLedgerTest, FindsTheRequestIdAndWhetherALineRepliesToASentOne) {
    const struct {
        const char* sent;
        const char* returned;
        bool isReply;
    } rows[] = {
        {"#12 GET CALL 5 STATUS", "#12 CALL 5 STATUS RINGING", true},
        {"#12 GET CALL 5 STATUS", "#12", true},
        {"#12 GET CALL 5 STATUS", "#12 ERROR 12 Unknown call", true},
        {"#12 GET CALL 5 STATUS", "#1 CALL 5 STATUS RINGING", false},
        {"#12 GET CALL 5 STATUS", "#123 CALL 5 STATUS RINGING", false},
        {"#12 GET CALL 5 STATUS", "", false},
        {"#12 GET CALL 5 STATUS", "CALL 5 STATUS RINGING", false},
        {"PROTOCOL 7", "PROTOCOL 7", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.sent) + " / " + row.returned);
        EXPECT_EQ(ReplyLedger::isReplyTo(row.sent, row.returned), row.isReply);
    }
    EXPECT_EQ(ReplyLedger::requestIdOf("#7 GET X"), "#7");
    EXPECT_EQ(ReplyLedger::requestIdOf("GET X"), "");
}

TEST(ReplyLedgerTest, TakesTheReplyToASentRequestOnceAndEveryOtherLineEveryTime) {
    ReplyLedger ledger;
    ledger.expect("#1 GET CALL 1 STATUS");
    ledger.expect("PROTOCOL 7");

    EXPECT_TRUE(ledger.take("#1 CALL 1 STATUS RINGING"));
    EXPECT_FALSE(ledger.take("#1 CALL 1 STATUS RINGING"));
    EXPECT_TRUE(ledger.take("#1 CALL 1 STATUS ONHOLD")) << "another line behind the same id";
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(ledger.take("#9 CALL 1 STATUS RINGING")) << "an id nobody sent here";
        EXPECT_TRUE(ledger.take("CALL 1 STATUS RINGING"));
        EXPECT_TRUE(ledger.take("PROTOCOL 7"));
    }

    ledger.clear();
    ledger.expect("#1 GET CALL 2 STATUS");
    EXPECT_TRUE(ledger.take("#1 CALL 2 STATUS RINGING")) << "a new client numbers afresh";
}

// What it keeps is bounded: the oldest answered ids are forgotten first.
TEST(ReplyLedgerTest, ForgetsTheOldestIdsBeyondItsCapacity) {
    ReplyLedger ledger(2);
    for (const char* id : {"#1", "#2", "#3"}) {
        ledger.expect(std::string(id) + " GET X");
        EXPECT_TRUE(ledger.take(std::string(id) + " X"));
    }

    EXPECT_TRUE(ledger.take("#1 X")) << "forgotten";
    EXPECT_FALSE(ledger.take("#2 X"));
    EXPECT_FALSE(ledger.take("#3 X"));
}

} // namespace
} // namespace skype
