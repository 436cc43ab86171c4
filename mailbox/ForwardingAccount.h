#pragma once

#include "core/LoginData.h"
#include "core/MailServerData.h"

#include <string>

namespace mailbox {

// The logged-in account as forwarding needs it: its credentials, its SMTP server and the address that
// forwarded mail comes from.
struct forwarding_account {
    core::LoginData login;
    core::MailServerData mailServer;
    std::string ownerAddress;
};

} // namespace mailbox
