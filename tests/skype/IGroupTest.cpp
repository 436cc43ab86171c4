#include "skype/IGroup.h"

#include "skype/ISkype.h"
#include "skype/IUser.h"

#include "tests/skype/EngineWithClient.h"

#include <gtest/gtest.h>

namespace skype {
namespace {

using skype_testing::CommandRow;
using skype_testing::EngineWithClient;
using skype_testing::joined;

TEST(IGroupTest, CommandsAndValues) {
    EngineWithClient client;
    // Groups are known from the client's list; the first is 48, the second 49.
    const auto group = [](ISkype& s, int32_t index) { return s.groups().item(index); };
    const std::string search = "SEARCH GROUPS ALL";
    const std::vector<CommandRow> rows = {
        {"type",
         [&](ISkype& s) { return std::to_string(static_cast<int>(group(s, 1)->type())); },
         {search, "GET GROUP 48 TYPE"},
         "",
         "0"},
        {"another type",
         [&](ISkype& s) { return std::to_string(static_cast<int>(group(s, 2)->type())); },
         {search, "GET GROUP 49 TYPE"},
         "",
         "2"},
        {"type in lower case",
         [&](ISkype& s) { return std::to_string(static_cast<int>(group(s, 1)->type())); },
         {search, "GET GROUP 48 TYPE"},
         "{id} GROUP 48 TYPE proposed_shared_group",
         "13"},
        {"unlisted type",
         [&](ISkype& s) { return std::to_string(static_cast<int>(group(s, 1)->type())); },
         {search, "GET GROUP 48 TYPE"},
         "{id} GROUP 48 TYPE FAVORITES",
         "-1"},
        {"name",
         [&](ISkype& s) { return group(s, 1)->displayName(); },
         {search, "GET GROUP 48 DISPLAYNAME"},
         "",
         "Family"},
        {"users",
         [&](ISkype& s) { return joined(group(s, 1)->users(), [](const IUser& u) { return u.handle(); }); },
         {search, "GET GROUP 48 USERS"},
         "",
         "bob|carol"},
        {"no users",
         [&](ISkype& s) { return std::to_string(group(s, 2)->users().count()); },
         {search, "GET GROUP 49 USERS"},
         "",
         "0"},
        {"users of a vanished group",
         [&](ISkype& s) { return std::to_string(group(s, 1)->users().count()); },
         {search, "GET GROUP 48 USERS"},
         "{id} ERROR 600 Invalid group id",
         "0"},
    };
    runRows(client, rows);
}

} // namespace
} // namespace skype
