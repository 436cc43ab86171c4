#pragma once

#include "mailbox/Forwarder.h"
#include "mailbox/SmtpClient.h"
#include "runtime/pruntime_error.h"

#include <filesystem>
#include <memory>
#include <stop_token>

namespace core {
class TrayIndicator;
}

namespace mailbox {

class IForwardingEventObserver;
class TokenRefresher;

// Forwards by SMTP through the account's own mail server, with the owner as sender, and tells the
// observer the outcome. Runs on the mailbox worker's thread, inside the save that asked for it.
class SmtpForwarder final : public Forwarder {
public:
    // The observer and the tray must outlive this. tokenRefresher: renews a refused access token once;
    // empty for none.
    SmtpForwarder(IForwardingEventObserver& observer, core::TrayIndicator& tray, std::filesystem::path caFile,
                  std::shared_ptr<const TokenRefresher> tokenRefresher = nullptr, smtp_limits limits = {});

    void forward(const forwarding_account& account, const std::string& addresses, const std::string& subject,
                 const std::string& mimeText, const std::string& kindName) override;
    // Safe from any thread.
    void abort() override { abort_.request_stop(); }

private:
    // Sends once more with a renewed token when the server refused the stored one.
    void sendRenewingToken(forwarding_account account, const std::string& addresses,
                           const std::string& mimeText, const std::string& kindName);
    void send(const forwarding_account& account, const std::string& addresses, const std::string& mimeText,
              const std::string& kindName);

    static void logFailure(const forwarding_account& account, const runtime::pruntime_error& error);

    IForwardingEventObserver& observer_;
    core::TrayIndicator& tray_;
    std::filesystem::path caFile_;
    std::shared_ptr<const TokenRefresher> tokenRefresher_;
    smtp_limits limits_;
    std::stop_source abort_;
};

} // namespace mailbox
