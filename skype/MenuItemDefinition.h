#pragma once

#include "skype/SkypeEnumerations.h"

#include <string>

namespace skype {

// A menu item the program adds to Skype's menus.
struct MenuItemDefinition {
    std::string id;
    MenuContext context = MenuContext::Chat;
    std::string caption;
    std::string hint;
    std::string icon; // the icon file's path
    bool enabled = true;
    ContactTypeFilter contactTypeFilter = ContactTypeFilter::All;
    bool multipleContacts = false;

    // CREATE MENU_ITEM <id> CONTEXT <context> CAPTION "…" HINT "…" ICON "…" ENABLED <bool>
    // CONTACT_TYPE_FILTER <filter> ENABLE_MULTIPLE_CONTACTS <bool>; an unlisted context or filter gives no
    // word after its keyword. Throws when a value would break the command.
    [[nodiscard]] std::string command() const;
};

} // namespace skype
