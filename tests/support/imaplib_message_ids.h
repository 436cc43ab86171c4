#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// The Message-Id of every mail in a folder, in the server's order, as an independent client (Python's
// imaplib) reads them; nothing for a folder that does not exist. The test fails when the server cannot
// be read.
[[nodiscard]] std::vector<std::string> messageIdsWithImaplib(const std::string& host, uint16_t port,
                                                             const std::string& user,
                                                             const std::string& password,
                                                             const std::string& folder);

} // namespace testing_support
