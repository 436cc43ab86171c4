#include "mailbox/MessageIdIndex.h"

#include "mailbox/ImapClient.h"
#include "mailbox/MessageIdField.h"
#include "runtime/pruntime_error.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace mailbox {
namespace {

constexpr const char* messageIdField = "MESSAGE-ID";

std::string keyOf(std::string messageId) {
    std::ranges::transform(messageId, messageId.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return messageId;
}

} // namespace

void MessageIdIndex::select(const std::string& folder) {
    // Selecting again would make the server look through the whole folder once more.
    if (folder == selectedFolder_ && client_.selectedFolderName() == folder) {
        refresh();
        return;
    }
    selectedFolder_.clear();
    if (!client_.select(folder))
        throw runtime::pruntime_error(client_.lastError());
    selected(folder);
    selectedFolder_ = folder;
}

void MessageIdIndex::selected(const std::string& folder) {
    current_ = nullptr;
    if (!keepsUids())
        return;
    const selected_folder status = client_.selectedFolder();
    folder_entry& entry = folders_[folder];
    if (entry.uidValidity != status.uidValidity)
        entry = folder_entry{status.uidValidity, 1, {}};
    if (status.uidNext > entry.uidNext) {
        if (client_.messageCount() > 0)
            readFrom(entry, entry.uidNext);
        entry.uidNext = status.uidNext;
    }
    current_ = &entry;
}

void MessageIdIndex::refresh() {
    if (current_ != nullptr && client_.messageCount() > 0)
        readFrom(*current_, current_->uidNext);
}

bool MessageIdIndex::contains(const std::string& messageId) {
    return current_ != nullptr ? confirmed(keyOf(messageId)) : searched(messageId);
}

void MessageIdIndex::appended(const std::string& messageId, uint32_t uid) {
    if (current_ == nullptr || uid == 0)
        return;
    current_->uids.emplace(keyOf(messageId), uid);
    // Only when no other client's mail can lie between, or the next selection would miss it.
    if (uid == current_->uidNext)
        current_->uidNext = uid + 1;
}

bool MessageIdIndex::keepsUids() {
    const selected_folder status = client_.selectedFolder();
    if (!status.uidsSticky || status.uidValidity == 0 || status.uidNext == 0)
        return false;
    const auto uidPlus = client_.supportsUidPlus();
    if (!uidPlus)
        throw runtime::pruntime_error(client_.lastError());
    return *uidPlus;
}

void MessageIdIndex::readFrom(folder_entry& folder, uint32_t firstUid) {
    const auto mails = client_.fetchFieldFromUid(firstUid, messageIdField);
    if (!mails)
        throw runtime::pruntime_error(client_.lastError());
    for (const message_headers& mail : *mails) {
        if (mail.uid < firstUid)
            continue;
        folder.uidNext = std::max(folder.uidNext, mail.uid + 1);
        if (const auto messageId = messageIdOf(mail.text))
            folder.uids.emplace(keyOf(*messageId), mail.uid);
    }
}

bool MessageIdIndex::confirmed(const std::string& key) {
    auto [first, last] = current_->uids.equal_range(key);
    for (auto at = first; at != last; ++at) {
        const auto held = client_.holdsUid(at->second);
        if (!held)
            throw runtime::pruntime_error(client_.lastError());
        if (*held)
            return true;
    }
    current_->uids.erase(first, last);
    return false;
}

bool MessageIdIndex::searched(const std::string& messageId) {
    const auto found = client_.searchHeader(messageIdField, messageId);
    if (!found)
        throw runtime::pruntime_error(client_.lastError());
    return !found->empty();
}

} // namespace mailbox
