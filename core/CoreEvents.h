#pragma once

#include "core/CallRecord.h"
#include "core/Chat.h"
#include "core/Contact.h"
#include "core/CoreEvent.h"
#include "core/Message.h"
#include "runtime/fsm_timer.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The kinds of core events. Shared records travel by reference: the event holds a reference while it
// lives, so a record outlives every event that still carries it.
namespace core {

// Ticks of one second that advance the state machine's timers: as many as the core's tick timer waited,
// which belongs to the given schedule (0: a tick of its own, as tests post them).
class TimerTickEvent : public CoreEventT<0> {
public:
    explicit TimerTickEvent(int32_t ticks = 1, uint64_t schedule = 0) : ticks(ticks), schedule(schedule) {}

    const int32_t ticks;
    const uint64_t schedule;
};

class LoginEvent : public CoreEventT<1> {};

class LoginAckEvent : public CoreEventT<2> {};

class LoginNacEvent : public CoreEventT<3> {
public:
    explicit LoginNacEvent(std::string text) : error(std::move(text)) {}
    std::string error; // may be empty
};

class LogoutEvent : public CoreEventT<4> {};

// Never queued: fed straight to a synchronisation state as it is entered.
class StartSyncEvent : public CoreEventT<5> {
public:
    StartSyncEvent() = default;
    explicit StartSyncEvent(std::vector<Contact> list) : contacts(std::move(list)) {}
    std::vector<Contact> contacts; // the profiles or contacts to save, if the state takes any
};

class NewMessageEvent : public CoreEventT<6> {
public:
    explicit NewMessageEvent(MessagePtr saved) : message(std::move(saved)) {}
    MessagePtr message;
};

class SaveMessageAckEvent : public CoreEventT<7> {
public:
    explicit SaveMessageAckEvent(MessagePtr saved) : message(std::move(saved)) {}
    MessagePtr message;
};

class DisconectEvent : public CoreEventT<8> {
public:
    explicit DisconectEvent(std::string text) : reason(std::move(text)) {}
    std::string reason;
};

class MuteEvent : public CoreEventT<9> {
public:
    explicit MuteEvent(int32_t value) : flag(value) {}
    int32_t flag; // non-zero mutes
};

class SyncMessagesEvent : public CoreEventT<11> {
public:
    explicit SyncMessagesEvent(MessageList list) : messages(std::move(list)) {}
    MessageList messages;
};

// Fires every 60 ticks while the machine tracks live activity.
inline constexpr runtime::fsm_id bisyncTimerId = 12;
using BisyncTimer = runtime::TimerT<bisyncTimerId, 60>;

class SaveChatAckEvent : public CoreEventT<13> {
public:
    explicit SaveChatAckEvent(ChatPtr saved) : chat(std::move(saved)) {}
    ChatPtr chat;
};

class ChatUpdateEvent : public CoreEventT<14> {
public:
    ChatUpdateEvent(ChatPtr updated, bool forced) : chat(std::move(updated)), force(forced) {}
    ChatPtr chat;
    bool force; // store the chat now instead of when it has gone quiet
};

class SaveRecordingEvent : public CoreEventT<15> {
public:
    explicit SaveRecordingEvent(CallRecordPtr recorded) : call(std::move(recorded)) {}
    CallRecordPtr call;
};

class SaveCallAckEvent : public CoreEventT<16> {
public:
    explicit SaveCallAckEvent(CallRecordPtr saved) : call(std::move(saved)) {}
    CallRecordPtr call;
};

} // namespace core
