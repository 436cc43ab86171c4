#pragma once

#include "core/CallRecord.h"
#include "core/Contact.h"
#include "core/CoreContext.h"
#include "core/CoreEvents.h"
#include "core/Message.h"
#include "runtime/fsm_state.h"
#include "runtime/time.h"

#include <string>
#include <vector>

namespace core {

// Base of the core machine's states. Holds what every state does (the members named by the wildcard rows),
// live tracking (shared by OnTrack and CallSync), back synchronisation and the checks that chain the
// synchronisation states.
class CoreState : public runtime::fsm_state {
public:
    void loginRequest();
    void loginRejected(LoginNacEvent& event);
    void disconnected();
    void logout();
    void mute(MuteEvent& event);

    // Each check that finds work enters its state and starts it. Starting may pass through further
    // states, so after a check that returned true this state may be gone.
    [[nodiscard]] bool profilesToSync(CoreEvent& event);
    [[nodiscard]] bool contactsToSync(CoreEvent& event);
    [[nodiscard]] bool historyToSync(CoreEvent& event);
    [[nodiscard]] bool chatsToSync(CoreEvent& event);
    [[nodiscard]] bool callsToSync(CoreEvent& event);

    void saveMessage(NewMessageEvent& event);
    void messageSaved(SaveMessageAckEvent& event);
    void saveChat(ChatUpdateEvent& event);
    void chatSaved(SaveChatAckEvent& event);
    void saveRecording(SaveRecordingEvent& event);
    void callSaved(SaveCallAckEvent& event);

    void startBackSync();
    void backSyncTick();
    void backSyncMessages(SyncMessagesEvent& event);

protected:
    CoreState() = default;

    [[nodiscard]] CoreContext& core() const { return context<CoreContext>(); }
    // A copy for storage: the original is shared read-only with the messenger side.
    [[nodiscard]] MessagePtr storableMessage(const MessagePtr& message) const;
    // True when the call went to the server; otherwise only the call bookmark moved.
    [[nodiscard]] bool storeRecording(const CallRecordPtr& call) const;
    void saveContacts(const std::vector<Contact>& contacts) const;
    // Bookmarks only move forward: a late acknowledgement of an older item must not make the next
    // synchronisation store again what is already stored.
    void advanceBookmark(const runtime::time& time) const;
    void advanceCallBookmark(const runtime::time& time) const;

    [[nodiscard]] static std::string timeText(const runtime::time& time);
};

template <runtime::fsm_id Id> class CoreStateT : public CoreState {
public:
    static constexpr runtime::fsm_id stateId = Id;
};

} // namespace core
