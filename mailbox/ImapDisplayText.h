#pragma once

#include <string>

namespace mailbox {

// The text shown for a failure. For the IMAP client's error report: every error entry followed by a line
// feed, then the server's response, decoded. Any other text, and a report that yields
// nothing, is shown as it is.
[[nodiscard]] std::string imapDisplayText(const std::string& text);

} // namespace mailbox
