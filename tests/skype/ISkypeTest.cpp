#include "skype/ISkype.h"

#include "skype/ICall.h"
#include "skype/IChat.h"
#include "skype/IChatMessage.h"
#include "skype/IGroup.h"
#include "skype/IPluginMenuItem.h"
#include "skype/MenuItemDefinition.h"

#include "tests/skype/EngineWithClient.h"

#include <gtest/gtest.h>

namespace skype {
namespace {

using skype_testing::CommandRow;
using skype_testing::EngineWithClient;
using skype_testing::joined;

std::string nameOrNone(const std::shared_ptr<IChat>& chat) {
    return chat ? chat->name() : "none";
}

TEST(ISkypeTest, CommandsAndResults) {
    EngineWithClient client;
    MenuItemDefinition saveItem{"save", MenuContext::Chat,        "Save", "", "",
                                true,   ContactTypeFilter::Skype, true};
    const std::vector<CommandRow> rows = {
        {"version not cached while empty",
         [](ISkype& s) { return s.version(); },
         {"GET SKYPEVERSION"},
         "{id} SKYPEVERSION ",
         ""},
        {"version", [](ISkype& s) { return s.version(); }, {"GET SKYPEVERSION"}, "", "4.2.0.169"},
        {"version cached", [](ISkype& s) { return s.version(); }, {}, "", "4.2.0.169"},
        // The sink read it when the client attached.
        {"current user handle cached", [](ISkype& s) { return s.currentUserHandle(); }, {}, "", "me"},
        {"current user's full name",
         [](ISkype& s) { return s.currentUserFullName(); },
         {"GET USER me FULLNAME"},
         "",
         "Me Myself"},
        {"property",
         [](ISkype& s) { return s.property("CHAT", "#me/$carol;2", "TOPIC"); },
         {"GET CHAT #me/$carol;2 TOPIC"},
         "",
         "Café ☕"},
        {"property with a line break",
         [](ISkype& s) { return s.property("USER", "bob\nALTER CALL 5 END", "X"); },
         {},
         "",
         "error: invalid character in Skype command value"},
        {"chats",
         [](ISkype& s) { return joined(s.chats(), [](const IChat& c) { return c.name(); }); },
         {"SEARCH CHATS"},
         "",
         "#me/$bob;1|#me/$carol;2|#me/$alone;3"},
        {"no chats",
         [](ISkype& s) { return joined(s.chats(), [](const IChat& c) { return c.name(); }); },
         {"SEARCH CHATS"},
         "{id} CHATS ",
         ""},
        {"groups",
         [](ISkype& s) { return joined(s.groups(), [](const IGroup& g) { return g.id(); }); },
         {"SEARCH GROUPS ALL"},
         "",
         "48|49"},
        {"chat with a user",
         [](ISkype& s) { return nameOrNone(s.createChatWith("bob")); },
         {"CHAT CREATE bob"},
         "",
         "#me/$bob;1"},
        {"chat refused",
         [](ISkype& s) { return nameOrNone(s.createChatWith("zed")); },
         {"CHAT CREATE zed"},
         "{id} ERROR 9 Unknown user",
         "none"},
        {"chat with a handle that holds a second command",
         [](ISkype& s) { return nameOrNone(s.createChatWith("bob\r\nALTER CALL 5 END")); },
         {},
         "",
         "error: invalid character in Skype command value"},
        {"menu item",
         [&](ISkype& s) { return s.createMenuItem(saveItem)->id(); },
         {"CREATE MENU_ITEM save CONTEXT CHAT CAPTION \"Save\" HINT \"\" ICON \"\" ENABLED true "
          "CONTACT_TYPE_FILTER "
          "SKYPE ENABLE_MULTIPLE_CONTACTS true"},
         "",
         "save"},
        {"menu item again",
         [&](ISkype& s) { return s.createMenuItem(saveItem)->id(); },
         {"CREATE MENU_ITEM save CONTEXT CHAT CAPTION \"Save\" HINT \"\" ICON \"\" ENABLED true "
          "CONTACT_TYPE_FILTER "
          "SKYPE ENABLE_MULTIPLE_CONTACTS true"},
         "",
         "save"},
        {"objects for known ids ask nothing",
         [](ISkype& s) {
             return s.chat("#me/$bob;1")->name() + " " + std::to_string(s.message(42)->id()) + " " +
                    s.call("5")->id();
         },
         {},
         "",
         "#me/$bob;1 42 5"},
    };
    runRows(client, rows);
}

} // namespace
} // namespace skype
