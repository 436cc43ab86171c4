#pragma once

#include <cstdint>
#include <string>

namespace core {

enum class MailProvider : int32_t { Gmail, GoogleApps, Yahoo, Aol, Custom, Offline };

enum class SmtpSecurity : int32_t { None, Ssl, Tls }; // stored as "no", "ssl", "tls"

// Where the mailbox lives: fixed per provider, from the settings for a custom server.
struct MailServerData {
    MailProvider provider = MailProvider::Gmail;
    std::string imapHost;
    std::string displayName;
    bool imapTls = false;
    int32_t imapPort = 0;
    int32_t recordingLimit = 0; // largest recording stored in one message, in bytes
    std::string smtpHost;
    int32_t smtpPort = 0;
    SmtpSecurity smtpSecurity = SmtpSecurity::None;
    std::string domain;

    bool operator==(const MailServerData&) const = default;
};

} // namespace core
