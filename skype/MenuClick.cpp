#include "skype/MenuClick.h"

#include "skype/ReplyText.h"

namespace skype {

std::optional<MenuClick> MenuClick::parse(std::string_view line) {
    if (!line.starts_with("MENU_ITEM") || line.find("CLICKED") == std::string_view::npos)
        return std::nullopt;
    MenuClick click;
    click.itemId = wordAfter(line, "MENU_ITEM");
    // Without a user the keyword CONTEXT follows CLICKED directly.
    const auto user = wordAfter(line, "CLICKED");
    if (user.find("CONTEXT") == std::string_view::npos)
        click.user = user;
    click.context = menuContextFromText(wordAfter(line, "CONTEXT"));
    click.contextId = wordAfter(line, "CONTEXT_ID");
    return click;
}

} // namespace skype
