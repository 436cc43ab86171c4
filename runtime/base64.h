#pragma once

#include <string>
#include <string_view>

namespace runtime {

// Standard-alphabet Base64 with "=" padding and a line feed after every 4096 output characters; the
// result ends with a line feed only when its last line is exactly full.
[[nodiscard]] std::string base64Encode(std::string_view bytes);

// Skips line feeds, carriage returns, blanks and tabs; "=" ends the data. Any other character outside
// the alphabet, or a dangling single character, throws pruntime_error "base64 decode failure".
[[nodiscard]] std::string base64Decode(std::string_view text);

} // namespace runtime
