#include "skype/CSkypeListRequest.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace skype {
namespace {

using Items = std::vector<std::string>;

TEST(CSkypeListRequestTest, ParseCutsTheValueAtTheSeparator) {
    struct Row {
        const char* name;
        std::string prefix;
        std::string separators;
        std::string line;
        bool parsed;
        Items items;
    };
    const Row rows[] = {
        {"only the prefix and a space", "CHATS", ",", "#3 CHATS ", true, {}},
        {"only the prefix", "CHATS", ",", "#3 CHATS", true, {}},
        {"two names",
         "CHATS",
         ",",
         "#3 CHATS  #me/$bob;1 ,  #me/$carol;2 ",
         true,
         {"#me/$bob;1", "#me/$carol;2"}},
        {"empty pieces dropped", "CHATS", ",", "#3 CHATS a, , b,", true, {"a", "b"}},
        {"message ids",
         "CHAT #a;1 CHATMESSAGES",
         ",",
         "#5 CHAT #a;1 CHATMESSAGES 1, 2, 3",
         true,
         {"1", "2", "3"}},
        {"space separated", "CHAT #a;1 MEMBERS", " ", "#6 CHAT #a;1 MEMBERS me bob", true, {"me", "bob"}},
        {"doubled spaces", "CHAT #a;1 MEMBERS", " ", "#6 CHAT #a;1 MEMBERS  me  bob ", true, {"me", "bob"}},
        {"no members", "CHAT #a;1 MEMBERS", " ", "#6 CHAT #a;1 MEMBERS ", true, {}},
        {"users by a comma and a space",
         "CHAT #a;1 POSTERS",
         " ,",
         "#6 CHAT #a;1 POSTERS bob, carol",
         true,
         {"bob", "carol"}},
        {"users by spaces",
         "CHAT #a;1 POSTERS",
         " ,",
         "#6 CHAT #a;1 POSTERS bob carol",
         true,
         {"bob", "carol"}},
        {"users by commas",
         "CHAT #a;1 POSTERS",
         " ,",
         "#6 CHAT #a;1 POSTERS bob,carol ,dave",
         true,
         {"bob", "carol", "dave"}},
        {"error reply", "CHAT #a;1 MEMBERS", " ", "#6 ERROR 105 Invalid chat name", false, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CSkypeListRequest request("COMMAND", RequestMode::Get, row.separators, row.prefix);
        EXPECT_EQ(request.parse(row.line), row.parsed);
        EXPECT_EQ(request.items(), row.items);
    }
}

TEST(CSkypeListRequestTest, AFailedParseLeavesNoItemsOfAnEarlierOne) {
    CSkypeListRequest request("CHATS", RequestMode::Search, ",");
    ASSERT_TRUE(request.parse("#3 CHATS a, b"));
    EXPECT_FALSE(request.parse("#3 ERROR 3 SEARCH: unknown WHAT"));
    EXPECT_THAT(request.items(), testing::IsEmpty());
}

} // namespace
} // namespace skype
