#pragma once

#include "mailbox/ImapPolicy.h"

namespace mailbox {

// AOL mailboxes: only AOL's login errors differ.
class AolPolicy final : public ImapPolicy {
public:
    explicit AolPolicy(ImapClient& client);

    [[nodiscard]] std::string translateLoginError(const std::string& error) override;
};

} // namespace mailbox
