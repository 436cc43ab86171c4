#include "skype/ReplyText.h"

#include <algorithm>

namespace skype {

std::string_view trimSpaces(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string_view firstWord(std::string_view text) {
    return text.substr(0, text.find(' '));
}

std::string_view wordAfter(std::string_view text, std::string_view keyword) {
    const std::string marker = std::string(keyword) + ' ';
    const auto at = text.find(marker);
    if (at == std::string_view::npos)
        return {};
    return firstWord(text.substr(at + marker.size()));
}

std::vector<std::string> splitList(std::string_view list, std::string_view separators) {
    std::vector<std::string> pieces;
    for (std::size_t start = 0; start < list.size();) {
        const auto next = std::min(list.find_first_of(separators, start), list.size());
        if (const auto piece = trimSpaces(list.substr(start, next - start)); !piece.empty())
            pieces.emplace_back(piece);
        start = next + 1;
    }
    return pieces;
}

std::string upperCase(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return upper;
}

} // namespace skype
