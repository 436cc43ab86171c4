#pragma once

#include <string>

namespace core {

// Delimiters of the stored record texts: ";" between contact fields, the unit separator between message
// fields and the record separator after each message.
inline constexpr char contactFieldSeparator = ';';
inline constexpr char unitSeparator = '\x1F';
inline constexpr char recordSeparator = '\x1E';

// Outside text must never split a record: ";" becomes ",", 0x1F becomes "|" and 0x1E a pilcrow ("¶").
[[nodiscard]] std::string sanitizedField(std::string text);

// As above but keeps ";", which is ordinary text inside a message field.
[[nodiscard]] std::string withoutSeparators(std::string text);

} // namespace core
