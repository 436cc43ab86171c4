#include "runtime/xml_reader.h"

#include <algorithm>
#include <vector>

namespace runtime {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Where "<" + name starts a tag of exactly that name, not of a longer one such as "<" + name + "s".
size_t findStartTag(std::string_view text, std::string_view name, size_t from) {
    const std::string opening = "<" + std::string(name);
    for (size_t at = text.find(opening, from); at != std::string_view::npos;
         at = text.find(opening, at + 1)) {
        const size_t next = at + opening.size();
        if (next == text.size() || isBlank(text[next]) || text[next] == '>' || text[next] == '/')
            return at;
    }
    return std::string_view::npos;
}

// The first position of one of the stop characters that is not inside double quotes.
size_t findUnquoted(std::string_view text, std::string_view stops, size_t from) {
    bool quoted = false;
    for (size_t i = from; i < text.size(); ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (!quoted && stops.find(text[i]) != std::string_view::npos)
            return i;
    }
    return std::string_view::npos;
}

std::vector<std::string_view> splitUnquotedBlanks(std::string_view text) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(findUnquoted(text, " \t\r\n", start), text.size());
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::string_view withoutQuotes(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

std::map<std::string, std::string> parseAttributes(std::string_view tag) {
    std::map<std::string, std::string> attributes;
    for (const std::string_view piece : splitUnquotedBlanks(tag)) {
        const size_t equals = piece.find('=');
        if (equals != std::string_view::npos && equals > 0)
            attributes.emplace(piece.substr(0, equals), withoutQuotes(piece.substr(equals + 1)));
    }
    return attributes;
}

} // namespace

std::optional<xml_element> findElement(std::string_view text, std::string_view name) {
    const size_t tagStart = findStartTag(text, name, 0);
    if (tagStart == std::string_view::npos)
        return std::nullopt;
    const size_t attributesStart = tagStart + 1 + name.size();
    const size_t tagEnd = findUnquoted(text, ">/", attributesStart);
    if (tagEnd == std::string_view::npos)
        return std::nullopt;
    xml_element element{parseAttributes(text.substr(attributesStart, tagEnd - attributesStart)), {}};
    if (text[tagEnd] == '/')
        return element;
    const size_t contentStart = tagEnd + 1;
    const size_t contentEnd = text.find("</" + std::string(name) + ">", contentStart);
    if (contentEnd == std::string_view::npos)
        return std::nullopt;
    element.content = text.substr(contentStart, contentEnd - contentStart);
    return element;
}

std::string textBetween(std::string_view text, std::string_view start, std::string_view end) {
    const size_t startAt = text.find(start);
    if (startAt == std::string_view::npos)
        return {};
    const size_t contentStart = startAt + start.size();
    const size_t endAt = text.find(end, contentStart);
    if (endAt == std::string_view::npos)
        return {};
    return std::string(text.substr(contentStart, endAt - contentStart));
}

std::string afterSpaces(std::string_view text, size_t n) {
    size_t position = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t blank = text.find(' ', position);
        if (blank == std::string_view::npos)
            return {};
        position = blank + 1;
    }
    return std::string(text.substr(position));
}

} // namespace runtime
