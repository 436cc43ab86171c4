#include "mailbox/ImapQuoting.h"

#include "runtime/pruntime_error.h"

namespace mailbox {

bool fitsCommandLine(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string imapQuoted(std::string_view text) {
    if (!fitsCommandLine(text))
        throw runtime::pruntime_error(
            "A text with a line break or a NUL byte cannot be sent to the IMAP server");
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

} // namespace mailbox
