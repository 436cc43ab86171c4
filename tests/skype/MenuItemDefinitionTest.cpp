#include "skype/MenuItemDefinition.h"

#include <gtest/gtest.h>

#include <string>

namespace skype {
namespace {

TEST(MenuItemDefinitionTest, CommandNamesEveryPropertyInOrder) {
    struct Row {
        const char* name;
        MenuItemDefinition item;
        std::string command;
    };
    const Row rows[] = {
        {"chat menu",
         {"save", MenuContext::Chat, "Save chat", "Store it", "/opt/v/icon.png", true,
          ContactTypeFilter::Skype, true},
         "CREATE MENU_ITEM save CONTEXT CHAT CAPTION \"Save chat\" HINT \"Store it\" ICON "
         "\"/opt/v/icon.png\" "
         "ENABLED true CONTACT_TYPE_FILTER SKYPE ENABLE_MULTIPLE_CONTACTS true"},
        {"tools menu, disabled",
         {"cfg", MenuContext::Tools, "Settings", "", "", false, ContactTypeFilter::All, false},
         "CREATE MENU_ITEM cfg CONTEXT TOOLS CAPTION \"Settings\" HINT \"\" ICON \"\" ENABLED false "
         "CONTACT_TYPE_FILTER ALL ENABLE_MULTIPLE_CONTACTS false"},
        {"call menu, SkypeOut contacts",
         {"rec", MenuContext::Call, "Récord ☕", "", "", true, ContactTypeFilter::SkypeOut, false},
         "CREATE MENU_ITEM rec CONTEXT CALL CAPTION \"Récord ☕\" HINT \"\" ICON \"\" ENABLED true "
         "CONTACT_TYPE_FILTER SKYPEOUT ENABLE_MULTIPLE_CONTACTS false"},
        {"contact and myself",
         {"c", MenuContext::Contact, "C", "", "", true, ContactTypeFilter::All, false},
         "CREATE MENU_ITEM c CONTEXT CONTACT CAPTION \"C\" HINT \"\" ICON \"\" ENABLED true "
         "CONTACT_TYPE_FILTER ALL ENABLE_MULTIPLE_CONTACTS false"},
        {"unlisted context and filter",
         {"x", MenuContext::Unknown, "X", "", "", true, static_cast<ContactTypeFilter>(7), false},
         "CREATE MENU_ITEM x CONTEXT  CAPTION \"X\" HINT \"\" ICON \"\" ENABLED true CONTACT_TYPE_FILTER  "
         "ENABLE_MULTIPLE_CONTACTS false"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.item.command(), row.command) << row.name;
    MenuItemDefinition myself;
    myself.id = "m";
    myself.context = MenuContext::Myself;
    EXPECT_NE(myself.command().find(" CONTEXT MYSELF "), std::string::npos);
}

TEST(MenuItemDefinitionTest, ValuesThatWouldBreakTheCommandAreRefused) {
    MenuItemDefinition item;
    item.id = "save";
    item.caption = "Save\" ENABLED false HINT \"x";
    EXPECT_THROW((void)item.command(), std::runtime_error);
    item.caption = "Save";
    item.icon = "/tmp/\"x.png";
    EXPECT_THROW((void)item.command(), std::runtime_error);
    item.icon = "";
    item.id = "save\nCHATMESSAGE #a;1 hi";
    EXPECT_THROW((void)item.command(), std::runtime_error);
    item.id = "save";
    EXPECT_NO_THROW((void)item.command());
}

} // namespace
} // namespace skype
