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

void ImapSaver::storeChat(const core::Chat& chat, const std::function<void()>& stored) {
    const std::string folder = chat.folder().empty() ? policy_.chatsFolder() : chat.folder();
    ImapMailStore store(client_, messageIds_);
    store.select(folder);
    const ChatMail mail(chat, account_.ownerAddress, contactAddress());
    const std::string mimeText = mail.mimeText();
    if (policy_.isDuplicate(mail.messageId(), store)) {
        runtime::logInfo("duplicated chat detected, pretend to save");
        stored();
    } else {
        const uint32_t uid = store.append(folder, mail.messageId(), mimeText, chat.firstMessageTime(),
                                          "ImapServer::doSaveChat()");
        stored();
        if (chat.flagged())
            store.flag(mail.messageId(), uid);
    }
    if (forwarder_ != nullptr && !chat.forwards().empty())
        forwarder_->forward(account_, chat.forwards(), mail.subject(), mimeText, "Skype chat");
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
    const uint32_t uid =
        store.append(folder, messageId, mimeText, call.startTime, "ImapServer::doSaveRecording()");
    if (call.flagged)
        store.flag(messageId, uid);
    if (forwarder_ != nullptr && !call.forwards.empty())
        forwarder_->forward(account_, call.forwards, mail.subject(file), mimeText, "Skype call recording");
    runtime::logDebug("ImapServer::doSaveRecording() finished");
}

ContactAddress ImapSaver::contactAddress() const {
    const ImapPolicy* policy = &policy_;
    return [policy](const std::string& handle) { return policy->contactAddress(handle); };
}

} // namespace mailbox
