#include "core/ProfileSync.h"

#include "core/Properties.h"
#include "runtime/crc32.h"
#include "runtime/log.h"

namespace core {

void ProfileSync::start(StartSyncEvent& event) {
    awaited_ = static_cast<int32_t>(event.contacts.size());
    runtime::logNotice("start profile synchronization: %d profiles...", awaited_);
    saveContacts(event.contacts);
}

bool ProfileSync::profileSaved(SaveMessageAckEvent& event) {
    const Contact& profile = event.message->author;
    core().properties().setProfileCrc(profile.identifier(), profile.networkKey(),
                                      runtime::crc32(profile.recordText().c_str()));
    if (--awaited_ > 0)
        return true;
    runtime::logNotice("profile synchronization done");
    return false;
}

} // namespace core
