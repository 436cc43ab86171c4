#pragma once

#include <string>
#include <string_view>

namespace mailbox {

// Folder names as IMAP writes them, in modified UTF-7 (RFC 3501, 5.1.3): printable ASCII stands for
// itself, "&" is written "&-", everything else goes as UTF-16 in a modified base64 between "&" and "-".
// Both throw pruntime_error saying what is wrong with a text they cannot convert.
[[nodiscard]] std::string encodeModifiedUtf7(std::string_view utf8);
[[nodiscard]] std::string decodeModifiedUtf7(std::string_view encoded);

} // namespace mailbox
