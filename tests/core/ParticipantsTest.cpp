#include "core/Participants.h"

#include <gmock/gmock.h>

namespace core {
namespace {

Participants withOthers(const std::vector<std::pair<std::string, std::string>>& others) {
    Participants participants;
    for (const auto& [identifier, displayName] : others)
        participants.add({identifier, displayName, {}});
    return participants;
}

TEST(ParticipantsTest, TheLocalUserIsMeUntilTheMessengerNamesIt) {
    Participants participants;
    EXPECT_EQ(participants.ownUser().identifier, "me");
    EXPECT_EQ(participants.ownUser().displayName, "");
    participants.setOwnUser("anna.berg", "Anna Berg");
    EXPECT_EQ(participants.ownUser().identifier, "anna.berg");
    EXPECT_EQ(participants.ownUser().shownName(), "Anna Berg");
    EXPECT_TRUE(participants.others().empty());
}

TEST(ParticipantsTest, AddingAKnownIdentifierUpdatesItsEntryInPlace) {
    Participants participants = withOthers({{"x", ""}, {"y", "Yves"}});
    participants.add({"x", "Xavier", {"Friends"}});
    ASSERT_EQ(participants.others().size(), 2u);
    EXPECT_EQ(participants.others()[0].identifier, "x");
    EXPECT_EQ(participants.others()[0].displayName, "Xavier");
    EXPECT_THAT(participants.others()[0].groups, testing::ElementsAre("Friends"));
    EXPECT_EQ(participants.others()[1].identifier, "y");
}

TEST(ParticipantsTest, EqualityComparesTheOtherIdentifiersInAnyOrder) {
    const struct {
        const char* name;
        Participants left;
        Participants right;
        bool equal;
    } rows[] = {
        {"same in other order", withOthers({{"x", ""}, {"y", ""}}), withOthers({{"y", ""}, {"x", ""}}), true},
        {"one more", withOthers({{"x", ""}}), withOthers({{"x", ""}, {"y", ""}}), false},
        {"other identifier", withOthers({{"x", ""}}), withOthers({{"y", ""}}), false},
        {"display names ignored", withOthers({{"x", "A"}}), withOthers({{"x", "B"}}), true},
        {"x added twice", withOthers({{"x", ""}, {"x", "X"}}), withOthers({{"x", ""}}), true},
        {"both empty", Participants(), Participants(), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.left == row.right, row.equal);
        EXPECT_EQ(row.right == row.left, row.equal);
    }
}

TEST(ParticipantsTest, TheLocalUserDoesNotTakePartInEquality) {
    Participants left = withOthers({{"x", ""}});
    Participants right = withOthers({{"x", ""}});
    left.setOwnUser("anna", "Anna");
    EXPECT_TRUE(left == right);
}

TEST(ParticipantsTest, ListTextsShowIdentifiersOrShownNames) {
    const Participants participants = withOthers({{"x", "Xavier"}, {"y", ""}, {"z", "Zoe"}});
    EXPECT_EQ(participants.identifierList(), "x, y, z");
    EXPECT_EQ(participants.displayList(), "Xavier, y, Zoe");
    EXPECT_EQ(Participants().identifierList(), "");
}

TEST(ParticipantsTest, OutsideTextCannotCarryRecordSeparators) {
    Participants participants;
    participants.add({"a;b", "c\x1Fx\x1E", {}});
    participants.setOwnUser("m;e", "\x1E");
    EXPECT_EQ(participants.others()[0].identifier, "a,b");
    EXPECT_EQ(participants.others()[0].displayName, "c|x\xC2\xB6");
    EXPECT_EQ(participants.ownUser().identifier, "m,e");
    EXPECT_EQ(participants.ownUser().displayName, "\xC2\xB6");
    participants.add({"a;b", "again", {}});
    EXPECT_EQ(participants.others().size(), 1u); // the sanitised identifier is the key
}

} // namespace
} // namespace core
