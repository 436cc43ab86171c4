#include "skype/MenuClick.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skype {
namespace {

using Users = std::vector<std::string>;

TEST(MenuClickTest, ReadsTheWordAfterEachKeyword) {
    struct Row {
        const char* name;
        std::string line;
        std::string itemId;
        Users users;
        MenuContext context;
        std::string contextId;
    };
    const Row rows[] = {
        {"chat menu on a contact",
         "MENU_ITEM save CLICKED bob CONTEXT CHAT CONTEXT_ID #me/$bob;1",
         "save",
         {"bob"},
         MenuContext::Chat,
         "#me/$bob;1"},
        {"no contact", "MENU_ITEM save CLICKED CONTEXT TOOLS", "save", {}, MenuContext::Tools, ""},
        {"call",
         "MENU_ITEM rec CLICKED bob CONTEXT CALL CONTEXT_ID 17",
         "rec",
         {"bob"},
         MenuContext::Call,
         "17"},
        {"contact", "MENU_ITEM m CLICKED bob CONTEXT CONTACT", "m", {"bob"}, MenuContext::Contact, ""},
        {"myself", "MENU_ITEM m CLICKED me CONTEXT MYSELF", "m", {"me"}, MenuContext::Myself, ""},
        {"unknown context", "MENU_ITEM m CLICKED CONTEXT SIDEBAR", "m", {}, MenuContext::Unknown, ""},
        {"no context", "MENU_ITEM m CLICKED bob", "m", {"bob"}, MenuContext::Unknown, ""},
        {"several contacts",
         "MENU_ITEM m CLICKED bob, carol CONTEXT CONTACT",
         "m",
         {"bob", "carol"},
         MenuContext::Contact,
         ""},
        {"several contacts as one word",
         "MENU_ITEM m CLICKED bob,carol CONTEXT CONTACT",
         "m",
         {"bob", "carol"},
         MenuContext::Contact,
         ""},
        {"several contacts, no context",
         "MENU_ITEM m CLICKED bob, carol",
         "m",
         {"bob", "carol"},
         MenuContext::Unknown,
         ""},
        {"nothing after CLICKED", "MENU_ITEM m CLICKED", "m", {}, MenuContext::Unknown, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto click = MenuClick::parse(row.line);
        ASSERT_TRUE(click.has_value());
        EXPECT_EQ(click->itemId, row.itemId);
        EXPECT_EQ(click->users, row.users);
        EXPECT_EQ(click->context, row.context);
        EXPECT_EQ(click->contextId, row.contextId);
    }
}

TEST(MenuClickTest, OtherLinesAreNoClicks) {
    for (const std::string line : {"MENU_ITEM save CREATED", "#5 MENU_ITEM save CLICKED bob CONTEXT CHAT",
                                   "CHAT #me/$bob;1 CLICKED", "", "MENU_ITEM"})
        EXPECT_FALSE(MenuClick::parse(line).has_value()) << line;
}

} // namespace
} // namespace skype
