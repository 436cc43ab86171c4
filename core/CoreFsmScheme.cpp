#include "core/CoreFsmScheme.h"

#include "core/CallSync.h"
#include "core/ChatSync.h"
#include "core/ContactSync.h"
#include "core/CoreEvents.h"
#include "core/HistorySync.h"
#include "core/Idle.h"
#include "core/OnTrack.h"
#include "core/ProfileSync.h"

namespace core {

namespace {

constexpr runtime::fsm_id stay = runtime::fsm_stay;

} // namespace

void CoreFsmScheme::buildTransitions() {
    addTypes();
    addLoginRows();
    addProfileAndContactRows();
    addHistoryChatAndCallRows();
    addOnTrackRows();
}

void CoreFsmScheme::addTypes() {
    addState<Idle>(Idle::stateId);
    addState<ProfileSync>(ProfileSync::stateId);
    addState<ContactSync>(ContactSync::stateId);
    addState<HistorySync>(HistorySync::stateId);
    addState<OnTrack>(OnTrack::stateId);
    addState<ChatSync>(ChatSync::stateId);
    addState<CallSync>(CallSync::stateId);

    addEvent<LoginEvent>(LoginEvent::eventId);
    addEvent<LoginAckEvent>(LoginAckEvent::eventId);
    addEvent<LoginNacEvent>(LoginNacEvent::eventId);
    addEvent<LogoutEvent>(LogoutEvent::eventId);
    addEvent<StartSyncEvent>(StartSyncEvent::eventId);
    addEvent<NewMessageEvent>(NewMessageEvent::eventId);
    addEvent<SaveMessageAckEvent>(SaveMessageAckEvent::eventId);
    addEvent<DisconectEvent>(DisconectEvent::eventId);
    addEvent<MuteEvent>(MuteEvent::eventId);
    addEvent<SyncMessagesEvent>(SyncMessagesEvent::eventId);
    addTimer<BisyncTimer>(bisyncTimerId);
    addEvent<SaveChatAckEvent>(SaveChatAckEvent::eventId);
    addEvent<ChatUpdateEvent>(ChatUpdateEvent::eventId);
    addEvent<SaveRecordingEvent>(SaveRecordingEvent::eventId);
    addEvent<SaveCallAckEvent>(SaveCallAckEvent::eventId);
}

// After a login acknowledgement the first check that finds work wins; without any, live tracking starts.
void CoreFsmScheme::addLoginRows() {
    constexpr runtime::fsm_id idle = Idle::stateId;
    onAction(idle, LoginEvent::eventId, &CoreState::loginRequest, idle);
    onAction(idle, LoginNacEvent::eventId, &CoreState::loginRejected, idle);
    onCondition(idle, LoginAckEvent::eventId, &CoreState::profilesToSync, ProfileSync::stateId);
    onCondition(idle, LoginAckEvent::eventId, &CoreState::contactsToSync, ContactSync::stateId);
    onCondition(idle, LoginAckEvent::eventId, &CoreState::historyToSync, HistorySync::stateId);
    onCondition(idle, LoginAckEvent::eventId, &CoreState::chatsToSync, ChatSync::stateId);
    onCondition(idle, LoginAckEvent::eventId, &CoreState::callsToSync, CallSync::stateId);
    onAction(idle, LoginAckEvent::eventId, &CoreState::startBackSync, OnTrack::stateId);
}

void CoreFsmScheme::addProfileAndContactRows() {
    constexpr runtime::fsm_id profiles = ProfileSync::stateId;
    constexpr runtime::fsm_id saved = SaveMessageAckEvent::eventId;
    onAction(profiles, StartSyncEvent::eventId, &ProfileSync::start, stay);
    onCondition(profiles, saved, &ProfileSync::profileSaved, stay);
    onCondition(profiles, saved, &CoreState::contactsToSync, ContactSync::stateId);
    onCondition(profiles, saved, &CoreState::historyToSync, HistorySync::stateId);
    onAction(profiles, saved, &CoreState::startBackSync, OnTrack::stateId);

    constexpr runtime::fsm_id contacts = ContactSync::stateId;
    onAction(contacts, StartSyncEvent::eventId, &ContactSync::start, stay);
    onCondition(contacts, saved, &ContactSync::contactSaved, stay);
    onCondition(contacts, saved, &CoreState::historyToSync, HistorySync::stateId);
    onAction(contacts, saved, &CoreState::startBackSync, OnTrack::stateId);
}

void CoreFsmScheme::addHistoryChatAndCallRows() {
    constexpr runtime::fsm_id history = HistorySync::stateId;
    onAction(history, StartSyncEvent::eventId, &HistorySync::start, stay);
    onCondition(history, SaveMessageAckEvent::eventId, &HistorySync::messageSaved, stay);
    onAction(history, SaveMessageAckEvent::eventId, &CoreState::startBackSync, OnTrack::stateId);

    constexpr runtime::fsm_id chats = ChatSync::stateId;
    onAction(chats, StartSyncEvent::eventId, &ChatSync::start, stay);
    onCondition(chats, SaveChatAckEvent::eventId, &ChatSync::chatSaved, stay);
    onCondition(chats, SaveChatAckEvent::eventId, &CoreState::callsToSync, CallSync::stateId);
    onAction(chats, SaveChatAckEvent::eventId, &CoreState::startBackSync, OnTrack::stateId);

    // Chats that become due keep being saved during a long call synchronisation.
    constexpr runtime::fsm_id calls = CallSync::stateId;
    onAction(calls, StartSyncEvent::eventId, &CallSync::start, stay);
    onCondition(calls, SaveCallAckEvent::eventId, &CallSync::callSaved, stay);
    onAction(calls, SaveCallAckEvent::eventId, &CoreState::startBackSync, OnTrack::stateId);
    onAction(calls, ChatUpdateEvent::eventId, &CoreState::saveChat, stay);
    onAction(calls, SaveChatAckEvent::eventId, &CoreState::chatSaved, stay);
}

void CoreFsmScheme::addOnTrackRows() {
    constexpr runtime::fsm_id onTrack = OnTrack::stateId;
    onAction(onTrack, NewMessageEvent::eventId, &CoreState::saveMessage, stay);
    onAction(onTrack, SaveMessageAckEvent::eventId, &CoreState::messageSaved, stay);
    onAction(onTrack, ChatUpdateEvent::eventId, &CoreState::saveChat, stay);
    onAction(onTrack, SaveChatAckEvent::eventId, &CoreState::chatSaved, stay);
    onAction(onTrack, SaveRecordingEvent::eventId, &CoreState::saveRecording, stay);
    onAction(onTrack, SaveCallAckEvent::eventId, &CoreState::callSaved, stay);
    onAction(onTrack, bisyncTimerId, &CoreState::backSyncTick, stay);
    onAction(onTrack, SyncMessagesEvent::eventId, &CoreState::backSyncMessages, stay);
}

// Every state leaves for Idle on a login request, a disconnection or a logout, and takes the mute switch;
// a state with its own final transition for one of these keeps it.
void CoreFsmScheme::buildWildcardTransitions() {
    onAnyAction<LoginEvent>(&CoreState::loginRequest, Idle::stateId);
    onAnyAction<DisconectEvent>(&CoreState::disconnected, Idle::stateId);
    onAnyAction<LogoutEvent>(&CoreState::logout, Idle::stateId);
    onAnyAction(&CoreState::mute, stay);
}

void CoreFsmScheme::buildTimers() {
    addStateTimer(OnTrack::stateId, bisyncTimerId);
}

} // namespace core
