#include "skype/IChat.h"

#include "skype/IChatMessage.h"
#include "skype/ISkype.h"
#include "skype/IUser.h"

#include "tests/skype/EngineWithClient.h"

#include <gtest/gtest.h>

namespace skype {
namespace {

using skype_testing::CommandRow;
using skype_testing::EngineWithClient;
using skype_testing::joined;
using skype_testing::secondsOf;

std::string handles(const CCollection<IUser>& users) {
    return joined(users, [](const IUser& user) { return user.handle(); });
}

std::string idOrNone(const std::shared_ptr<IChatMessage>& message) {
    return message ? std::to_string(message->id()) : "none";
}

TEST(IChatTest, CommandsAndValues) {
    EngineWithClient client;
    const auto bob = [](ISkype& s) { return s.chat("#me/$bob;1"); };
    const auto carol = [](ISkype& s) { return s.chat("#me/$carol;2"); };
    const auto alone = [](ISkype& s) { return s.chat("#me/$alone;3"); };
    const std::vector<CommandRow> rows = {
        {"timestamp",
         [&](ISkype& s) { return secondsOf(bob(s)->timestamp()); },
         {"GET CHAT #me/$bob;1 TIMESTAMP"},
         "",
         "1700000000"},
        {"timestamp 0",
         [&](ISkype& s) { return secondsOf(alone(s)->timestamp()); },
         {"GET CHAT #me/$alone;3 TIMESTAMP"},
         "",
         "0"},
        {"messages",
         [&](ISkype& s) {
             return joined(bob(s)->messages(), [](const IChatMessage& m) { return std::to_string(m.id()); });
         },
         {"GET CHAT #me/$bob;1 CHATMESSAGES"},
         "",
         "42|43"},
        {"no messages",
         [&](ISkype& s) { return std::to_string(alone(s)->messages().count()); },
         {"GET CHAT #me/$alone;3 CHATMESSAGES"},
         "",
         "0"},
        {"bookmarked",
         [&](ISkype& s) { return std::to_string(bob(s)->bookmarked()); },
         {"GET CHAT #me/$bob;1 BOOKMARKED"},
         "",
         "-1"},
        {"not bookmarked",
         [&](ISkype& s) { return std::to_string(carol(s)->bookmarked()); },
         {"GET CHAT #me/$carol;2 BOOKMARKED"},
         "",
         "0"},
        {"bookmarked of an unknown chat",
         [](ISkype& s) { return std::to_string(s.chat("#nope;9")->bookmarked()); },
         {"GET CHAT #nope;9 BOOKMARKED"},
         "",
         "0"},
        {"topic",
         [&](ISkype& s) { return bob(s)->topic(); },
         {"GET CHAT #me/$bob;1 TOPIC"},
         "",
         "Weekend plans"},
        {"topic in UTF-8",
         [&](ISkype& s) { return carol(s)->topic(); },
         {"GET CHAT #me/$carol;2 TOPIC"},
         "",
         "Café ☕"},
        {"no topic", [&](ISkype& s) { return alone(s)->topic(); }, {"GET CHAT #me/$alone;3 TOPIC"}, "", ""},
        {"members",
         [&](ISkype& s) { return handles(bob(s)->members()); },
         {"GET CHAT #me/$bob;1 MEMBERS"},
         "",
         "me|bob"},
        {"no members",
         [&](ISkype& s) { return std::to_string(alone(s)->members().count()); },
         {"GET CHAT #me/$alone;3 MEMBERS"},
         "",
         "0"},
        {"members with extra spaces",
         [&](ISkype& s) { return handles(bob(s)->members()); },
         {"GET CHAT #me/$bob;1 MEMBERS"},
         "{id} CHAT #me/$bob;1 MEMBERS  me   bob ",
         "me|bob"},
        {"posters",
         [&](ISkype& s) { return handles(bob(s)->posters()); },
         {"GET CHAT #me/$bob;1 POSTERS"},
         "",
         "bob|me"},
        {"members of an unknown chat",
         [](ISkype& s) { return handles(s.chat("#nope;9")->members()); },
         {"GET CHAT #nope;9 MEMBERS"},
         "",
         ""},
        {"send",
         [&](ISkype& s) { return idOrNone(bob(s)->sendMessage("Hello Bob")); },
         {"CHATMESSAGE #me/$bob;1 Hello Bob"},
         "",
         "44"},
        {"send several lines in UTF-8",
         [&](ISkype& s) { return idOrNone(carol(s)->sendMessage("Ça va?\nPlease let me know ☕")); },
         {"CHATMESSAGE #me/$carol;2 Ça va?\nPlease let me know ☕"},
         "",
         "45"},
        {"send refused",
         [](ISkype& s) { return idOrNone(s.chat("#nope;9")->sendMessage("Hi")); },
         {"CHATMESSAGE #nope;9 Hi"},
         "",
         "none"},
        {"send with a zero byte",
         [&](ISkype& s) { return idOrNone(bob(s)->sendMessage(std::string("Hi\0ALTER CALL 5 END", 19))); },
         {},
         "",
         "error: invalid character in Skype command 'CHATMESSAGE #me/$bob;1 Hi'"},
        {"name with a line break",
         [](ISkype& s) { return s.chat("#me/$bob;1\nALTER CALL 5 END")->topic(); },
         {},
         "",
         "error: invalid character in Skype command value"},
    };
    runRows(client, rows);

    // The client keeps each text whole, line break and all.
    const auto state = client.skype.state();
    ASSERT_NE(state.findMessage(45), nullptr);
    EXPECT_EQ(state.findMessage(45)->body, "Ça va?\nPlease let me know ☕");
    EXPECT_EQ(state.findMessage(44)->body, "Hello Bob");
}

TEST(IChatTest, NameComesInBothForms) {
    EngineWithClient client;
    const auto chat = client.root().chat("#me/$josé;7");
    EXPECT_EQ(chat->name(), "#me/$josé;7");
    EXPECT_EQ(chat->wideName(), L"#me/$josé;7");
}

} // namespace
} // namespace skype
