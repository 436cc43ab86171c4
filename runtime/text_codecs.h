#pragma once

#include <string>
#include <string_view>

namespace runtime {

// Copies ASCII letters, digits and "-._~"; every other byte becomes "%XX" (upper-case hexadecimal).
[[nodiscard]] std::string urlEncode(std::string_view text);

// Escapes < > & and the double quote; the apostrophe is copied unchanged.
[[nodiscard]] std::string xmlEscape(std::string_view text);

// Every occurrence of from, left to right, replaced by to; replacements are not searched again.
[[nodiscard]] std::string replaceAll(std::string text, std::string_view from, std::string_view to);

} // namespace runtime
