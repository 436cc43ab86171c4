#include "core/ContactSync.h"

#include "core/Properties.h"
#include "runtime/crc32.h"
#include "runtime/log.h"

namespace core {

void ContactSync::start(StartSyncEvent& event) {
    pending_.assign(event.contacts.begin(), event.contacts.end());
    total_ = static_cast<int32_t>(pending_.size());
    runtime::logNotice("start contact synchronization: %d contacts...", total_);
    saveBatch(nextBatch());
}

bool ContactSync::contactSaved(SaveMessageAckEvent& event) {
    ++saved_;
    if (!pending_.empty())
        pending_.pop_front();
    const Contact& contact = event.message->author;
    core().properties().setContactCrc(contact.identifier(), contact.networkKey(),
                                      runtime::crc32(contact.recordText().c_str()));
    progress_.report(core().gui(), SyncProgress::share(saved_, total_, 50));
    if (--outstanding_ > 0)
        return true;
    const std::vector<Contact> batch = nextBatch();
    if (!batch.empty()) {
        saveBatch(batch);
        return true;
    }
    runtime::logNotice("contact synchronization done");
    return false;
}

std::vector<Contact> ContactSync::nextBatch() const {
    std::vector<Contact> batch;
    int64_t avatarBytes = 0;
    for (const Contact& contact : pending_) {
        batch.push_back(contact);
        avatarBytes += static_cast<int64_t>(contact.avatar().bytes.size());
        if (avatarBytes >= batchAvatarBytes)
            break;
    }
    return batch;
}

void ContactSync::saveBatch(const std::vector<Contact>& batch) {
    saveContacts(batch);
    outstanding_ = static_cast<int32_t>(batch.size());
}

} // namespace core
