#include "core/MailProviders.h"

namespace core {

MailServerData fixedMailServer(MailProvider provider) {
    switch (provider) {
    case MailProvider::Gmail:
        return {provider, "imap.gmail.com",  "Gmail",    true, 993, defaultRecordingLimit, "smtp.gmail.com",
                587,      SmtpSecurity::Tls, "gmail.com"};
    case MailProvider::GoogleApps:
        return {provider,
                "imap.gmail.com",
                "Google Apps",
                true,
                993,
                defaultRecordingLimit,
                "smtp.gmail.com",
                587,
                SmtpSecurity::Tls,
                ""};
    case MailProvider::Yahoo:
        return {provider,
                "imap.mail.yahoo.com",
                "Yahoo!",
                true,
                993,
                defaultRecordingLimit,
                "smtp.mail.yahoo.com",
                465,
                SmtpSecurity::Ssl,
                "yahoo.com"};
    case MailProvider::Aol:
        // Over TLS too, so that the password never crosses the network in the clear.
        return {provider, "imap.aol.com",    "AOL",    true, 993, 16777215, "smtp.aol.com",
                587,      SmtpSecurity::Tls, "aol.com"};
    case MailProvider::Custom:
        return {provider, "", "Custom", false, 0, 0, "", 0, SmtpSecurity::None, ""};
    case MailProvider::Offline:
        break;
    }
    return {MailProvider::Offline, "", "Offline", false, 0, 0, "", 0, SmtpSecurity::None, ""};
}

} // namespace core
