#pragma once

#include "mailbox/ImapPolicy.h"

namespace mailbox {

// Yahoo mailboxes: Yahoo's login errors, the client identification it wants before the login, and a
// duplicate check on the folder's last five mails.
class YahooPolicy final : public ImapPolicy {
public:
    static constexpr uint32_t duplicateWindow = 5;

    explicit YahooPolicy(ImapClient& client);

    [[nodiscard]] std::string translateLoginError(const std::string& error) override;
    void beforeLogin(const core::LoginData& login) override;
    [[nodiscard]] bool isDuplicate(const std::string& messageId, ImapMailStore& store) override;
};

} // namespace mailbox
