#include "plugin/ServerFactory.h"

#include "core/FileServer.h"
#include "core/NullServer.h"
#include "core/SettingsKeys.h"
#include "core/TrayIndicator.h"
#include "mailbox/ImapServer.h"
#include "mailbox/ImapServerPoolTimers.h"
#include "mailbox/SmtpForwarder.h"
#include "mailbox/TokenRefresher.h"

namespace skype {

std::shared_ptr<mailbox::TokenRefresher> storingTokenRefresher(core::IniProperties& settings) {
    // A renewed access token replaces the stored one, so later logins start with it.
    return std::make_shared<mailbox::TokenRefresher>(web::readOAuthSettings(settings),
                                                     [&settings](const std::string& accessToken) {
                                                         core::LoginData login = settings.getLogin();
                                                         login.accessToken = accessToken;
                                                         settings.setLogin(login);
                                                     });
}

namespace {

std::unique_ptr<core::Server> createImapServer(core::IniProperties& settings,
                                               mailbox::IForwardingEventObserver& forwardingObserver) {
    mailbox::imap_server_options options;
    options.caFile = settings.getCaFile();
    if (settings.getMailServer().provider == core::MailProvider::Custom)
        options.mailAddress = settings.getConnectionText(core::settings_keys::mailAddress);
    options.chatActivePeriodSeconds = settings.getChatActiveSeconds();
    options.tokenRefresher = storingTokenRefresher(settings);
    options.forwarder = std::make_shared<mailbox::SmtpForwarder>(
        forwardingObserver, core::TrayIndicator::instance(), options.caFile, options.tokenRefresher);
    auto server = std::make_unique<mailbox::ImapServer>(
        [&settings] { return settings.getMailServer(); }, core::TrayIndicator::instance(),
        std::make_unique<mailbox::ImapServerPoolTimers>(), std::move(options));
    if (settings.getChatActiveSeconds() == 0)
        server->setChatActivePeriod(settings.getChatSavePeriod());
    return server;
}

} // namespace

std::unique_ptr<core::Server> createServer(core::IniProperties& settings,
                                           mailbox::IForwardingEventObserver& forwardingObserver) {
    const std::string outFile = settings.getOutFile();
    if (!outFile.empty())
        return std::make_unique<core::FileServer>(outFile);
    if (settings.getMailServer().provider == core::MailProvider::Offline)
        return std::make_unique<core::NullServer>();
    return createImapServer(settings, forwardingObserver);
}

} // namespace skype
