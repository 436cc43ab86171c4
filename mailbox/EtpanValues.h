#pragma once

#include "mailbox/ImapClient.h"

#include <span>

struct mailimap_flag_list;
struct mailimap_date_time;

namespace mailbox {

// libetpan's values built from ours; the caller owns them.

// Nothing for no flags, so that no empty list goes out.
[[nodiscard]] mailimap_flag_list* newEtpanFlagList(std::span<const message_flag> flags);

// The internal date in local time with the real zone offset, so that it names the same instant; nothing for
// the zero time.
[[nodiscard]] mailimap_date_time* newEtpanDateTime(runtime::time when);

} // namespace mailbox
