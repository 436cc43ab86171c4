#include "skype/CSkypeRequest.h"
#include "skype/CSkypeStringRequest.h"

#include <gtest/gtest.h>

#include <string>

namespace skype {
namespace {

TEST(CSkypeRequestTest, LineCarriesIdModeWordAndCommand) {
    struct Row {
        const char* name;
        RequestMode mode;
        std::string command;
        std::string id;
        std::string line;
    };
    const Row rows[] = {
        {"get", RequestMode::Get, "CALL 12 STATUS", "#7", "#7 GET CALL 12 STATUS"},
        {"search", RequestMode::Search, "CHATS", "#3", "#3 SEARCH CHATS"},
        {"raw", RequestMode::Raw, "CHAT CREATE bob", "#1", "#1 CHAT CREATE bob"},
        {"not yet numbered", RequestMode::Get, "SKYPEVERSION", "", "GET SKYPEVERSION"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CSkypeStringRequest request(row.command, row.mode, {});
        request.setId(row.id);
        EXPECT_EQ(request.line(), row.line);
    }
}

TEST(CSkypeRequestTest, ReplyPrefixDefaultsToTheCommand) {
    EXPECT_EQ(CSkypeStringRequest("CHATS", RequestMode::Search, {}).replyPrefix(), "CHATS");
    EXPECT_EQ(CSkypeStringRequest("CALL 12 STATUS", RequestMode::Get, {}).replyPrefix(), "CALL 12 STATUS");
    EXPECT_EQ(CSkypeStringRequest("CHAT CREATE bob", RequestMode::Raw, "CHAT").replyPrefix(), "CHAT");
}

TEST(CSkypeRequestTest, IsAnsweredOnlyByALineWhoseFirstWordIsItsId) {
    struct Row {
        std::string line;
        bool answered;
    };
    const Row rows[] = {
        {"#1 CALL 5 STATUS RINGING", true},
        {"#1", true},
        {"#12 CALL 5 STATUS RINGING", false},
        {"#1x CALL 5 STATUS RINGING", false},
        {"CALL #1 STATUS", false},
        {" #1 CALL", false},
        {"", false},
    };
    CSkypeStringRequest request("CALL 5 STATUS", RequestMode::Get, {});
    request.setId("#1");
    for (const auto& row : rows)
        EXPECT_EQ(request.isAnsweredBy(row.line), row.answered) << row.line;

    CSkypeStringRequest unnumbered("CALL 5 STATUS", RequestMode::Get, {});
    unnumbered.setId("");
    EXPECT_FALSE(unnumbered.isAnsweredBy(" CALL 5"));
}

TEST(CSkypeRequestTest, ACommandWithAZeroByteIsRefused) {
    // The receiver takes the bytes up to the first zero: the rest would silently be lost.
    try {
        CSkypeStringRequest request(std::string("CHATMESSAGE #a;1 first\0second", 30), RequestMode::Raw, {});
        FAIL() << "accepted";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "invalid character in Skype command 'CHATMESSAGE #a;1 first'");
    }
}

TEST(CSkypeRequestTest, CompletionWakesTheWaiterAndAbandoningMarksIt) {
    CSkypeStringRequest request("SKYPEVERSION", RequestMode::Get, {});
    EXPECT_FALSE(request.waitForCompletion(0));
    request.complete();
    EXPECT_TRUE(request.waitForCompletion(0));
    EXPECT_FALSE(request.isAbandoned());

    request.abandon();
    EXPECT_TRUE(request.waitForCompletion(0));
    EXPECT_TRUE(request.isAbandoned());
}

} // namespace
} // namespace skype
