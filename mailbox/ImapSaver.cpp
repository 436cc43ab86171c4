#include "mailbox/ImapSaver.h"

#include "mailbox/ChatMail.h"
#include "mailbox/Forwarder.h"
#include "mailbox/ImapMailStore.h"
#include "mailbox/ImapPolicy.h"
#include "runtime/log.h"

namespace mailbox {

ImapSaver::ImapSaver(ImapClient& client, ImapPolicy& policy, MessageIdIndex& messageIds,
                     forwarding_account account, Forwarder* forwarder)
    : client_(client), policy_(policy), messageIds_(messageIds), account_(std::move(account)),
      forwarder_(forwarder) {}

// A replaced mail goes only once the new one is in, so that a refused append loses nothing.
void ImapSaver::storeChat(const core::Chat& chat, const std::function<void()>& stored, ChatSave save) {
    const std::string folder = chat.folder().empty() ? policy_.chatsFolder() : chat.folder();
    ImapMailStore store(client_, messageIds_);
    store.select(folder);
    const ChatMail mail(chat, account_.ownerAddress, contactAddress());
    const std::string mimeText = mail.mimeText();
    if (save == ChatSave::replacingStored) {
        const std::vector<uint32_t> replaced = store.uidsOf(mail.messageId());
        if (appendChat(store, folder, chat, mail, mimeText, stored))
            for (const uint32_t uid : replaced)
                policy_.deleteChat(uid, true);
    } else if (policy_.isDuplicate(mail.messageId(), store)) {
        runtime::logInfo("duplicated chat detected, pretend to save");
        stored();
    } else {
        (void)appendChat(store, folder, chat, mail, mimeText, stored);
    }
    if (forwarder_ != nullptr && !chat.forwards().empty())
        forwarder_->forward(account_, chat.forwards(), mail.subject(), mimeText, "Skype chat");
}

bool ImapSaver::appendChat(ImapMailStore& store, const std::string& folder, const core::Chat& chat,
                           const ChatMail& mail, const std::string& mimeText,
                           const std::function<void()>& stored) {
    const std::optional<uint32_t> uid =
        store.append(folder, mail.messageId(), mimeText, chat.firstMessageTime(), "ImapServer::doSaveChat()");
    stored();
    if (uid && chat.flagged())
        store.flag(mail.messageId(), *uid);
    return uid.has_value();
}

RecordingMail ImapSaver::recordingMail(const core::CallRecord& call) const {
    return RecordingMail(call, account_.ownerAddress, contactAddress());
}

void ImapSaver::storeRecording(const core::CallRecord& call, const RecordingMail& mail,
                               const RecordingFile& file) {
    const std::string folder = call.folder.empty() ? policy_.callsFolder() : call.folder;
    ImapMailStore store(client_, messageIds_);
    store.select(folder);
    const std::string messageId = mail.messageId(file);
    if (store.contains(messageId)) {
        runtime::logInfo("duplicated call detected, pretend to save");
        return;
    }
    const std::string mimeText = mail.mimeText(file);
    const std::optional<uint32_t> uid =
        store.append(folder, messageId, mimeText, call.startTime, "ImapServer::doSaveRecording()");
    if (uid && call.flagged)
        store.flag(messageId, *uid);
    if (forwarder_ != nullptr && !call.forwards.empty())
        forwarder_->forward(account_, call.forwards, mail.subject(file), mimeText, "Skype call recording");
    runtime::logDebug("ImapServer::doSaveRecording() finished");
}

ContactAddress ImapSaver::contactAddress() const {
    const ImapPolicy* policy = &policy_;
    return [policy](const std::string& handle) { return policy->contactAddress(handle); };
}

} // namespace mailbox
