#include "mailbox/EtpanValues.h"

#include <cstdlib>
#include <ctime>
#include <libetpan/libetpan.h>

namespace mailbox {
namespace {

mailimap_flag* newFlag(message_flag flag) {
    switch (flag) {
    case message_flag::seen:
        return mailimap_flag_new_seen();
    case message_flag::answered:
        return mailimap_flag_new_answered();
    case message_flag::flagged:
        return mailimap_flag_new_flagged();
    case message_flag::deleted:
        return mailimap_flag_new_deleted();
    case message_flag::draft:
        return mailimap_flag_new_draft();
    }
    return nullptr;
}

} // namespace

mailimap_flag_list* newEtpanFlagList(std::span<const message_flag> flags) {
    if (flags.empty())
        return nullptr;
    mailimap_flag_list* list = mailimap_flag_list_new_empty();
    for (const message_flag flag : flags)
        mailimap_flag_list_add(list, newFlag(flag));
    return list;
}

mailimap_date_time* newEtpanDateTime(runtime::time when) {
    if (when.isZero())
        return nullptr;
    const auto seconds = static_cast<std::time_t>(when.seconds());
    std::tm local{};
    ::localtime_r(&seconds, &local);
    const long offset = std::labs(local.tm_gmtoff);
    const int zone =
        static_cast<int>(offset / 3600 * 100 + offset % 3600 / 60) * (local.tm_gmtoff < 0 ? -1 : 1);
    return mailimap_date_time_new(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, local.tm_hour,
                                  local.tm_min, local.tm_sec, zone);
}

} // namespace mailbox
