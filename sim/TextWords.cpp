#include "sim/TextWords.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace sim {
namespace {

template <class Integer> std::optional<Integer> parseInteger(std::string_view text) {
    Integer value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

} // namespace

WordSplit splitFirstWord(std::string_view text) {
    const auto space = text.find(' ');
    if (space == std::string_view::npos)
        return {text, {}};
    return {text.substr(0, space), text.substr(space + 1)};
}

std::vector<std::string> splitWords(std::string_view text, char separator) {
    std::vector<std::string> words;
    while (!text.empty()) {
        const auto end = text.find(separator);
        const std::string_view piece = trimSpaces(text.substr(0, end));
        if (!piece.empty())
            words.emplace_back(piece);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return words;
}

std::string joinWords(const std::vector<std::string>& words, std::string_view separator) {
    std::string joined;
    for (const auto& word : words) {
        if (!joined.empty())
            joined += separator;
        joined += word;
    }
    return joined;
}

std::string_view trimSpaces(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string toUpper(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

bool equalsIgnoringCase(std::string_view left, std::string_view right) {
    return left.size() == right.size() && toUpper(left) == toUpper(right);
}

std::optional<int32_t> parseInt32(std::string_view text) {
    return parseInteger<int32_t>(text);
}
std::optional<int64_t> parseInt64(std::string_view text) {
    return parseInteger<int64_t>(text);
}

} // namespace sim
