#pragma once

#include <string>
#include <string_view>

namespace runtime {

// Copies ASCII letters, digits and "-._~"; every other byte becomes "%XX" (upper-case hexadecimal).
[[nodiscard]] std::string urlEncode(std::string_view text);

// Escapes < > & and the double quote; the apostrophe is copied unchanged.
[[nodiscard]] std::string xmlEscape(std::string_view text);

} // namespace runtime
