#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// Word handling shared by the command processor and the scenario reader. Command lines are words
// separated by single spaces; a value (a message body, a topic) is the rest of a line.

struct WordSplit {
    std::string_view word; // up to the first space
    std::string_view rest; // after that space; empty when there is none
};

[[nodiscard]] WordSplit splitFirstWord(std::string_view text);
[[nodiscard]] std::vector<std::string> splitWords(std::string_view text, char separator = ' ');
[[nodiscard]] std::string joinWords(const std::vector<std::string>& words, std::string_view separator);
[[nodiscard]] std::string_view trimSpaces(std::string_view text);
[[nodiscard]] std::string toUpper(std::string_view text);
[[nodiscard]] bool equalsIgnoringCase(std::string_view left, std::string_view right);

// A whole decimal number with an optional minus sign that fits 32 (or 64) bits; nothing otherwise.
[[nodiscard]] std::optional<int32_t> parseInt32(std::string_view text);
[[nodiscard]] std::optional<int64_t> parseInt64(std::string_view text);

} // namespace sim
