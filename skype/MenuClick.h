#pragma once

#include "skype/SkypeEnumerations.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skype {

// A click on one of the program's menu items, as Skype reports it:
// MENU_ITEM <id> CLICKED [<users>] CONTEXT <context> [CONTEXT_ID <context id>], where several selected
// contacts come as "bob, carol".
struct MenuClick {
    std::string itemId;
    std::vector<std::string> users; // none when the menu was not opened on a contact
    MenuContext context = MenuContext::Unknown;
    std::string contextId;

    // The click a line reports; nothing for a line that is not a menu click. Each value is the word after
    // its keyword, empty when the keyword is missing; the users are all that stands before CONTEXT.
    [[nodiscard]] static std::optional<MenuClick> parse(std::string_view line);
};

} // namespace skype
