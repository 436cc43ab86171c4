#include "sim/MenuItemParser.h"

#include "sim/TextWords.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sim {
namespace {

// Words separated by spaces; a word that starts with a double quote runs to the next double quote.
std::optional<std::vector<std::string>> tokens(std::string_view text) {
    std::vector<std::string> words;
    std::size_t position = 0;
    while (position < text.size()) {
        if (text[position] == ' ') {
            ++position;
            continue;
        }
        if (text[position] == '"') {
            const auto closing = text.find('"', position + 1);
            if (closing == std::string_view::npos)
                return std::nullopt;
            words.emplace_back(text.substr(position + 1, closing - position - 1));
            position = closing + 1;
            continue;
        }
        const auto end = std::min(text.find(' ', position), text.size());
        words.emplace_back(text.substr(position, end - position));
        position = end;
    }
    return words;
}

std::optional<bool> parseBool(std::string_view word) {
    if (equalsIgnoringCase(word, "true"))
        return true;
    if (equalsIgnoringCase(word, "false"))
        return false;
    return std::nullopt;
}

using FieldSetter = std::function<bool(MenuItem&, const std::string&)>;

const std::map<std::string, FieldSetter>& fieldSetters() {
    static const std::map<std::string, FieldSetter> setters{
        {"CONTEXT",
         [](MenuItem& item, const std::string& value) {
             const auto context = enumFromWord<MenuContext>(value);
             item.context = context.value_or(MenuContext::Chat);
             return context.has_value();
         }},
        {"CAPTION",
         [](MenuItem& item, const std::string& value) {
             item.caption = value;
             return true;
         }},
        {"HINT",
         [](MenuItem& item, const std::string& value) {
             item.hint = value;
             return true;
         }},
        {"ICON",
         [](MenuItem& item, const std::string& value) {
             item.icon = value;
             return true;
         }},
        {"ENABLED",
         [](MenuItem& item, const std::string& value) {
             const auto enabled = parseBool(value);
             item.enabled = enabled.value_or(false);
             return enabled.has_value();
         }},
        {"CONTACT_TYPE_FILTER",
         [](MenuItem& item, const std::string& value) {
             item.contactTypeFilter = enumFromWord<ContactTypeFilter>(value);
             return item.contactTypeFilter.has_value();
         }},
        {"ENABLE_MULTIPLE_CONTACTS",
         [](MenuItem& item, const std::string& value) {
             const auto multiple = parseBool(value);
             item.multipleContacts = multiple.value_or(false);
             return multiple.has_value();
         }},
    };
    return setters;
}

} // namespace

std::optional<MenuItem> parseMenuItem(std::string_view definition) {
    const auto words = tokens(definition);
    if (!words || words->empty() || words->size() % 2 == 0)
        return std::nullopt;
    MenuItem item;
    item.id = words->front();
    bool hasContext = false;
    bool hasCaption = false;
    for (std::size_t index = 1; index < words->size(); index += 2) {
        const std::string keyword = toUpper((*words)[index]);
        const auto setter = fieldSetters().find(keyword);
        if (setter == fieldSetters().end() || !setter->second(item, (*words)[index + 1]))
            return std::nullopt;
        hasContext = hasContext || keyword == "CONTEXT";
        hasCaption = hasCaption || keyword == "CAPTION";
    }
    if (!hasContext || !hasCaption)
        return std::nullopt;
    return item;
}

} // namespace sim
