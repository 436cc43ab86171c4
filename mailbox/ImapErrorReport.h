#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mailbox {

// The IMAP client's last-error text, small XML for the runtime's minimal reader:
//   <imapError><error>what failed</error>...<rawResponse>server lines</rawResponse></imapError>
// one error element per failure, outermost first; every text escaped, the server's response too.
[[nodiscard]] std::string imapErrorReport(const std::vector<std::string>& errors,
                                          std::string_view rawResponse);

} // namespace mailbox
