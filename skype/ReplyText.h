#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace skype {

// The small text steps shared by the reading of Skype's replies and notifications.

// Lists of user handles come separated by blanks or by a comma and a blank; a handle holds neither.
inline constexpr std::string_view userSeparators = " ,";

// Without the space characters (only those, no other blanks) at both ends.
[[nodiscard]] std::string_view trimSpaces(std::string_view text);
// Everything up to the first space, or the whole text.
[[nodiscard]] std::string_view firstWord(std::string_view text);
// The word after the first occurrence of the keyword and a space, up to the next space; empty when the
// keyword is missing.
[[nodiscard]] std::string_view wordAfter(std::string_view text, std::string_view keyword);
// The pieces of a list between any of the separator characters, without surrounding spaces; empty pieces
// (such as the one before the blank that follows a keyword) are dropped.
[[nodiscard]] std::vector<std::string> splitList(std::string_view list, std::string_view separators);
// ASCII letters turned to upper case, everything else kept.
[[nodiscard]] std::string upperCase(std::string_view text);

} // namespace skype
