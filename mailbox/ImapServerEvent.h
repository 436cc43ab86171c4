#pragma once

#include "core/CallRecord.h"
#include "core/Chat.h"
#include "core/LoginData.h"
#include "core/MailServerData.h"

#include <cstdint>

namespace mailbox {

// A request to the IMAP worker, carried out on its thread in arrival order.
struct ImapServerEvent {
    enum class kind : int32_t {
        Login,           // login, mailServer, force
        Logout,          // force: the worker is going away, a silent server is not waited for
        QueueChat,       // chat, force: stored at once instead of once quiet
        SaveChats,       // chats
        SaveChosenChat,  // chat
        SaveRecording,   // call
        Timeout,         // timerId
        FlushQueuedChats //
    };

    explicit ImapServerEvent(kind eventType) : type(eventType) {}

    kind type;
    core::LoginData login;
    core::MailServerData mailServer;
    bool force = false;
    core::ChatPtr chat;
    core::ChatList chats;
    core::CallRecordPtr call;
    int32_t timerId = 0;
};

} // namespace mailbox
