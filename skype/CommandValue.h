#pragma once

#include <string>
#include <string_view>

namespace skype {

// Values put into a Skype command. An identifier (chat name, handle, id, property) that carried a line
// break or a zero byte could end the command early or smuggle in a second one, and a quotation mark in a
// quoted value would end the quotes early and add words of its own; such values are refused with
// "invalid character in Skype command value".

// The value unchanged, once checked for line breaks and zero bytes.
[[nodiscard]] std::string commandValue(std::string_view value);
// The value between double quotation marks, once also checked for quotation marks.
[[nodiscard]] std::string quotedValue(std::string_view value);

} // namespace skype
