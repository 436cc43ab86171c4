#include "skype/IUser.h"

#include "skype/IChat.h"
#include "skype/ISkype.h"

#include "tests/skype/EngineWithClient.h"

#include <gtest/gtest.h>

namespace skype {
namespace {

using skype_testing::CommandRow;
using skype_testing::EngineWithClient;

TEST(IUserTest, FullNameOfEachMember) {
    EngineWithClient client;
    const std::string members = "GET CHAT #me/$bob;1 MEMBERS";
    const auto member = [](ISkype& s, int32_t index) { return s.chat("#me/$bob;1")->members().item(index); };
    const std::vector<CommandRow> rows = {
        {"own",
         [&](ISkype& s) { return member(s, 1)->fullName(); },
         {members, "GET USER me FULLNAME"},
         "",
         "Me Myself"},
        {"other",
         [&](ISkype& s) { return member(s, 2)->fullName(); },
         {members, "GET USER bob FULLNAME"},
         "",
         "Bob Builder"},
        {"unknown user",
         [&](ISkype& s) { return member(s, 2)->fullName(); },
         {members, "GET USER bob FULLNAME"},
         "{id} ERROR 9 Unknown user",
         ""},
        // A handle out of Skype's own reply is checked like any other value before it goes into a command.
        {"handle with a line break",
         [&](ISkype& s) { return member(s, 1)->fullName(); },
         {members},
         "{id} CHAT #me/$bob;1 MEMBERS bob\nALTER",
         "error: invalid character in Skype command value"},
    };
    runRows(client, rows);
}

TEST(IUserTest, HandleComesInBothForms) {
    EngineWithClient client;
    client.skype.addFault(
        {"GET CHAT #me/$bob;1 MEMBERS", sim::FaultKind::Replace, {}, "{id} CHAT #me/$bob;1 MEMBERS josé", 1});
    const auto user = client.root().chat("#me/$bob;1")->members().item(1);
    EXPECT_EQ(user->handle(), "josé");
    EXPECT_EQ(user->wideHandle(), L"josé");
}

} // namespace
} // namespace skype
