#include "skype/MenuClick.h"

#include "skype/ReplyText.h"

namespace skype {
namespace {

// The text between CLICKED and CONTEXT (or the line's end); without users CONTEXT follows CLICKED directly.
std::string_view usersOf(std::string_view line) {
    constexpr std::string_view clicked = "CLICKED ";
    const auto at = line.find(clicked);
    if (at == std::string_view::npos)
        return {};
    const auto users = line.substr(at + clicked.size());
    return users.substr(0, users.find("CONTEXT"));
}

} // namespace

std::optional<MenuClick> MenuClick::parse(std::string_view line) {
    if (!line.starts_with("MENU_ITEM") || line.find("CLICKED") == std::string_view::npos)
        return std::nullopt;
    MenuClick click;
    click.itemId = wordAfter(line, "MENU_ITEM");
    click.users = splitList(usersOf(line), userSeparators);
    click.context = menuContextFromText(wordAfter(line, "CONTEXT"));
    click.contextId = wordAfter(line, "CONTEXT_ID");
    return click;
}

} // namespace skype
