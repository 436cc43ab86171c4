#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// Creates folders in an account as an independent client (Python's imaplib) does, under their names as
// IMAP writes them (modified UTF-7); the test fails when the server refuses one.
void createFoldersWithImaplib(const std::string& host, uint16_t port, const std::string& user,
                              const std::string& password, const std::vector<std::string>& wireNames);

} // namespace testing_support
