#pragma once

#include "mailbox/ForwardingAccount.h"

#include <string>

namespace mailbox {

// Sends a stored chat or recording on to the addresses that the user chose for it.
class Forwarder {
public:
    virtual ~Forwarder() = default;

    // addresses as the user wrote them; kindName such as "Skype chat" names the item in the mail.
    virtual void forward(const forwarding_account& account, const std::string& addresses,
                         const std::string& subject, const std::string& mimeText,
                         const std::string& kindName) = 0;
    // Ends a forward in progress and fails every later one at once: the program is going away. Safe from
    // any thread.
    virtual void abort() {}
};

} // namespace mailbox
