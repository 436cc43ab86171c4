#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace runtime {

// A minimal reader for small, well-known server texts; it neither validates nor decodes entities.

struct xml_element {
    std::map<std::string, std::string> attributes; // name -> value without its surrounding quotes
    std::string content;                           // empty for an empty element
};

// The first element of that name; nothing when it is missing or its tag or end tag is cut off.
[[nodiscard]] std::optional<xml_element> findElement(std::string_view text, std::string_view name);

// The text between the first start marker and the end marker after it; empty when either is missing.
[[nodiscard]] std::string textBetween(std::string_view text, std::string_view start, std::string_view end);

// The text after the n-th blank; empty when the text has fewer blanks.
[[nodiscard]] std::string afterSpaces(std::string_view text, size_t n);

} // namespace runtime
