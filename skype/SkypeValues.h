#pragma once

#include <cstdint>
#include <string_view>

namespace skype {

// How the values of Skype's replies read. An error reply gives an empty value, which reads as 0 (false)
// and as 0 for integers.

// -1 for "TRUE", 0 for anything else.
[[nodiscard]] int32_t booleanFromText(std::string_view text);
// Ordinary decimal reading of the leading number; 0 when there is none.
[[nodiscard]] int32_t integerFromText(std::string_view text);
// UNIX seconds (UTC) as a local-time automation date; a date beyond the year 9999 throws pruntime_error.
[[nodiscard]] double dateFromText(std::string_view text);

} // namespace skype
