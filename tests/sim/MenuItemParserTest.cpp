#include "sim/MenuItemParser.h"

#include <gtest/gtest.h>

namespace {

TEST(MenuItemParserTest, ReadsEveryFieldOfTheDefinition) {
    const auto item = sim::parseMenuItem("rec1 CONTEXT CHAT CAPTION \"Save chat now\" HINT \"Saves it\" ICON "
                                         "\"/icons/save.png\" ENABLED false CONTACT_TYPE_FILTER SKYPEOUT "
                                         "ENABLE_MULTIPLE_CONTACTS false");
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->id, "rec1");
    EXPECT_EQ(item->context, sim::MenuContext::Chat);
    EXPECT_EQ(item->caption, "Save chat now");
    EXPECT_EQ(item->hint, "Saves it");
    EXPECT_EQ(item->icon, "/icons/save.png");
    EXPECT_FALSE(item->enabled);
    EXPECT_EQ(item->contactTypeFilter, sim::ContactTypeFilter::SkypeOut);
    EXPECT_FALSE(item->multipleContacts);
}

TEST(MenuItemParserTest, RefusesIncompleteOrUnknownDefinitions) {
    struct Row {
        const char* name;
        const char* definition;
    };
    const Row rows[] = {
        {"nothing", ""},
        {"no caption", "m CONTEXT CHAT"},
        {"no context", "m CAPTION \"c\""},
        {"context word missing", "m CONTEXT  CAPTION \"c\" ENABLED true"},
        {"unknown context", "m CONTEXT DESKTOP CAPTION \"c\""},
        {"unknown keyword", "m CONTEXT CHAT CAPTION \"c\" COLOUR red"},
        {"bad boolean", "m CONTEXT CHAT CAPTION \"c\" ENABLED maybe"},
        {"unknown filter", "m CONTEXT CHAT CAPTION \"c\" CONTACT_TYPE_FILTER PSTN"},
        {"unclosed quote", "m CONTEXT CHAT CAPTION \"c"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(sim::parseMenuItem(row.definition).has_value());
    }
}

} // namespace
