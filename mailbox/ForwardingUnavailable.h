#pragma once

#include "mailbox/Forwarder.h"

namespace mailbox {

// Stands in until forwarding by SMTP exists: says in the log what would have been forwarded.
class ForwardingUnavailable final : public Forwarder {
public:
    void forward(const std::string& addresses, const std::string& subject, const std::string& mimeText,
                 const std::string& kindName) override;
};

} // namespace mailbox
