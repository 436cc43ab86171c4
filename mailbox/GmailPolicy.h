#pragma once

#include "mailbox/ImapPolicy.h"

namespace mailbox {

// Gmail and Google Apps mailboxes: Gmail's login errors, its trash folder found by XLIST, deletion by
// copying to the trash.
class GmailPolicy final : public ImapPolicy {
public:
    static constexpr const char* defaultTrashFolder = "[Gmail]/Trash";

    explicit GmailPolicy(ImapClient& client);

    // Throws pruntime_error with the error text for Gmail's temporary refusals, so they are retried.
    [[nodiscard]] std::string translateLoginError(const std::string& error) override;
    void afterLogin(const core::LoginData& login) override;
    void deleteChat(uint32_t number, bool byUid) override;
    [[nodiscard]] int32_t chatPeriod() const override;
};

} // namespace mailbox
