#include "core/SyncChain.h"

#include "core/CallSync.h"
#include "core/ChatSync.h"
#include "core/ContactSync.h"
#include "core/CoreFsm.h"
#include "core/Gui.h"
#include "core/History.h"
#include "core/HistorySync.h"
#include "core/ProfileSync.h"
#include "core/Properties.h"
#include "runtime/crc32.h"
#include "runtime/log.h"

namespace core {

bool SyncChain::profiles() const {
    runtime::logNotice("logged in");
    Gui& gui = core_.gui();
    gui.refresh();
    gui.loginSucceed();
    gui.showProgress(0);
    core_.history().open();
    std::vector<Contact> changed = changedOnly(core_.history().getProfiles(), &Properties::getProfileCrc);
    if (changed.empty())
        return false;
    enter(ProfileSync::stateId, StartSyncEvent(std::move(changed)));
    return true;
}

bool SyncChain::contacts() const {
    std::vector<Contact> changed = changedOnly(core_.history().getContacts(), &Properties::getContactCrc);
    if (changed.empty())
        return false;
    enter(ContactSync::stateId, StartSyncEvent(std::move(changed)));
    return true;
}

bool SyncChain::history() const {
    if (!core_.history().getNextMessage(core_.properties().getBookmark())) {
        nothingMore("waiting for new messages...");
        return false;
    }
    enter(HistorySync::stateId, StartSyncEvent());
    return true;
}

bool SyncChain::chats() const {
    if (core_.history().getChatCount(core_.properties().getBookmark()) == 0)
        return false;
    enter(ChatSync::stateId, StartSyncEvent());
    return true;
}

bool SyncChain::calls() const {
    Properties& properties = core_.properties();
    const runtime::time bookmark = properties.getCallBookmark();
    if (!properties.isRecordToServer() || core_.history().getCallCount(bookmark) == 0) {
        nothingMore("waiting for new chats/calls...");
        return false;
    }
    enter(CallSync::stateId, StartSyncEvent());
    return true;
}

std::vector<Contact> SyncChain::changedOnly(const std::vector<Contact>& contacts, StoredCrc stored) const {
    Properties& properties = core_.properties();
    std::vector<Contact> changed;
    for (const Contact& contact : contacts) {
        const uint32_t crc = runtime::crc32(contact.recordText().c_str());
        if ((properties.*stored)(contact.identifier(), contact.networkKey()) != crc)
            changed.push_back(contact);
    }
    return changed;
}

void SyncChain::enter(runtime::fsm_id state, StartSyncEvent start) const {
    CoreFsm& machine = core_.machine();
    machine.changeState(state);
    machine.process(StartSyncEvent::eventId, start);
}

void SyncChain::nothingMore(const char* logText) const {
    runtime::logNotice("%s", logText);
    core_.history().reset();
    core_.gui().showProgress(100);
}

} // namespace core
