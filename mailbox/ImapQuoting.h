#pragma once

#include <string>
#include <string_view>

namespace mailbox {

// Whether a text can be sent inside a command line at all: a line break would end the command early and
// a NUL byte would cut it short, so texts with CR, LF or NUL never go out.
[[nodiscard]] bool fitsCommandLine(std::string_view text);

// The text as an IMAP quoted string for a raw command: between double quotes, with backslashes and
// double quotes escaped. Throws pruntime_error for a text that does not fit a command line.
[[nodiscard]] std::string imapQuoted(std::string_view text);

} // namespace mailbox
