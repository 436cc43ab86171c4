#pragma once

#include <string>

namespace mailbox {

// The mailbox owner's address: the user name when it has a domain part, else user name "@" domain.
[[nodiscard]] std::string mailboxAddress(const std::string& user, const std::string& domain);

// The SASL XOAUTH2 initial response, base64 in one line; a user name without "@" is a Gmail account.
[[nodiscard]] std::string xoauth2InitialResponse(const std::string& user, const std::string& accessToken);

} // namespace mailbox
