#pragma once

namespace mailbox {

// The right-hand side of the Message-Ids of the mails the program stores.
inline constexpr const char* messageIdDomain = "varnolt.example";

} // namespace mailbox
