#pragma once

#include "core/MailServerData.h"

#include <array>
#include <cstdint>

namespace core {

inline constexpr int32_t defaultRecordingLimit = 20971519;

// The values stored in the settings file, in the index order of MailProvider and SmtpSecurity.
inline constexpr std::array<const char*, 6> providerValues = {"gmail", "google_apps", "yahoo",
                                                              "aol",   "custom",      "offline"};
inline constexpr std::array<const char*, 3> smtpSecurityValues = {"no", "ssl", "tls"};

// The fixed mail-server record of a provider. Custom takes its hosts and ports from the settings and
// Google Apps the user's own domain, so theirs are left empty here.
[[nodiscard]] MailServerData fixedMailServer(MailProvider provider);

} // namespace core
