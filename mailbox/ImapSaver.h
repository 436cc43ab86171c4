#pragma once

#include "core/CallRecord.h"
#include "core/Chat.h"
#include "mailbox/ForwardingAccount.h"
#include "mailbox/MailHeaderText.h"
#include "mailbox/RecordingMail.h"

#include <functional>
#include <string>

namespace mailbox {

// What a save does with a chat that the folder holds already: the duplicate check keeps the stored mail;
// the user's own save replaces it, so that their notes, star and label are what the mailbox shows.
enum class ChatSave { keepingStored, replacingStored };

class ChatMail;
class Forwarder;
class ImapClient;
class ImapMailStore;
class ImapPolicy;
class MessageIdIndex;

// Stores chats and recordings in the account's folders over a logged-in connection: the folder, the
// duplicate check, the append with the internal date, the flag and the hand-off for forwarding. Failures
// that leave the connection in doubt throw pruntime_error. Made for one step: a reconnection replaces the
// policy it refers to.
class ImapSaver {
public:
    // forwarder: null when the creator wants nothing forwarded.
    ImapSaver(ImapClient& client, ImapPolicy& policy, MessageIdIndex& messageIds, forwarding_account account,
              Forwarder* forwarder);

    // stored runs once the chat is in the folder, appended now or found there already.
    void storeChat(const core::Chat& chat, const std::function<void()>& stored,
                   ChatSave save = ChatSave::keepingStored);
    [[nodiscard]] RecordingMail recordingMail(const core::CallRecord& call) const;
    void storeRecording(const core::CallRecord& call, const RecordingMail& mail, const RecordingFile& file);

private:
    // Whether the server took the mail; runs stored then and flags it when asked.
    bool appendChat(ImapMailStore& store, const std::string& folder, const core::Chat& chat,
                    const ChatMail& mail, const std::string& mimeText, const std::function<void()>& stored);
    [[nodiscard]] ContactAddress contactAddress() const;

    ImapClient& client_;
    ImapPolicy& policy_;
    MessageIdIndex& messageIds_;
    forwarding_account account_;
    Forwarder* forwarder_;
};

} // namespace mailbox
