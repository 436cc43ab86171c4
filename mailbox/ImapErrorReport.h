#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mailbox {

// The IMAP client's last-error text, small XML for the runtime's minimal reader:
//   <imapError><error>what failed</error>...<rawResponse><![CDATA[server lines]]></rawResponse></imapError>
// one error element per failure, outermost first, escaped; the server's response text as it came.
[[nodiscard]] std::string imapErrorReport(const std::vector<std::string>& errors,
                                          std::string_view rawResponse);

} // namespace mailbox
