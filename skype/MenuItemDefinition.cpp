#include "skype/MenuItemDefinition.h"

#include "skype/CommandValue.h"

namespace skype {
namespace {

[[nodiscard]] const char* flag(bool value) {
    return value ? "true" : "false";
}

} // namespace

std::string MenuItemDefinition::command() const {
    std::string text = "CREATE MENU_ITEM " + commandValue(id);
    text += " CONTEXT " + std::string(wordOf(context));
    text += " CAPTION " + quotedValue(caption);
    text += " HINT " + quotedValue(hint);
    text += " ICON " + quotedValue(icon);
    text += std::string(" ENABLED ") + flag(enabled);
    text += " CONTACT_TYPE_FILTER " + std::string(wordOf(contactTypeFilter));
    text += std::string(" ENABLE_MULTIPLE_CONTACTS ") + flag(multipleContacts);
    return text;
}

} // namespace skype
