#include "mailbox/SmtpForwarder.h"

#include "mailbox/ForwardedMail.h"
#include "mailbox/IForwardingEventObserver.h"
#include "mailbox/SmtpCallback.h"
#include "mailbox/SmtpClient.h"
#include "mailbox/TokenRefresher.h"
#include "runtime/log.h"

namespace mailbox {

SmtpForwarder::SmtpForwarder(IForwardingEventObserver& observer, core::TrayIndicator& tray,
                             std::filesystem::path caFile,
                             std::shared_ptr<const TokenRefresher> tokenRefresher, smtp_limits limits)
    : observer_(observer), tray_(tray), caFile_(std::move(caFile)),
      tokenRefresher_(std::move(tokenRefresher)), limits_(limits) {}

void SmtpForwarder::forward(const forwarding_account& account, const std::string& addresses,
                            const std::string& subject, const std::string& mimeText,
                            const std::string& kindName) {
    runtime::logDebug("ImapServer::doForward() forwarding...");
    try {
        sendRenewingToken(account, addresses, mimeText, kindName);
        observer_.onForwarded();
    } catch (const runtime::pruntime_error& error) {
        logFailure(account, error);
        observer_.onForwardFailed(runtime::formatText(
            "Failed to forward %s.\nYou still can forward it directly from your mailbox.\nMail name : %s",
            kindName.c_str(), subject.c_str()));
    }
    runtime::logDebug("ImapServer::doForward() done");
}

// A refused token is logged with the server's own reply, which says why.
void SmtpForwarder::logFailure(const forwarding_account& account, const runtime::pruntime_error& error) {
    const auto* smtp = dynamic_cast<const SmtpClient::failure*>(&error);
    if (account.login.oauth && smtp != nullptr && smtp->loginRefused())
        runtime::logError("ImapServer::doForward() oauth failed: %s", smtp->serverReply().c_str());
    else
        runtime::logError("ImapServer::doForward() SendEmail failed: %s", error.what());
}

void SmtpForwarder::sendRenewingToken(forwarding_account account, const std::string& addresses,
                                      const std::string& mimeText, const std::string& kindName) {
    try {
        send(account, addresses, mimeText, kindName);
    } catch (const SmtpClient::failure& failure) {
        if (!failure.loginRefused() || !tokenRefresher_)
            throw;
        auto accessToken = tokenRefresher_->renew(account.login);
        if (!accessToken)
            throw;
        // A refused login sent nothing, so the mail goes once.
        account.login.accessToken = std::move(*accessToken);
        send(account, addresses, mimeText, kindName);
    }
}

// An OAuth account signs in with its access token (SASL XOAUTH2 for the owner address), any other with
// its user name as entered and its password.
void SmtpForwarder::send(const forwarding_account& account, const std::string& addresses,
                         const std::string& mimeText, const std::string& kindName) {
    SmtpClient client(account.mailServer, caFile_, limits_);
    if (account.login.oauth)
        client.useBearer(account.ownerAddress, account.login.accessToken);
    else
        client.usePassword(account.login.user, account.login.password);
    const ForwardedMail mail(mimeText, addresses, account.ownerAddress);
    SmtpCallback callback(tray_, kindName);
    callback.setReport(true);
    client.send(
        account.ownerAddress, mail.recipients(), mail.text(),
        [&callback](int percent) { callback.onPercentDone(percent); }, abort_.get_token());
}

} // namespace mailbox
