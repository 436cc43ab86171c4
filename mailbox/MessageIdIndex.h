#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

namespace mailbox {

class ImapClient;

// The Message-Ids of the mails in each folder a login selected, with their UIDs, so that the duplicate
// check before a save costs nothing that grows with the folder. A folder is read once, with one fetch of
// every Message-Id, when first selected; each later selection or refresh fetches only the mails that
// arrived since (from the last UIDNEXT), and a changed UIDVALIDITY starts the folder over. A hit is confirmed
// on the server, so a mail deleted meanwhile counts as gone. Where the server keeps no UIDs for us (no
// UIDPLUS, UIDNOTSTICKY, no UIDNEXT or UIDVALIDITY) the folder is searched on the server instead. Matches
// ignore case, as the server's header search does. Failures throw pruntime_error with the client's report.
class MessageIdIndex {
public:
    explicit MessageIdIndex(ImapClient& client) : client_(client) {}

    // Selects the folder, or when it is still selected reads only what arrived in it.
    void select(const std::string& folder);
    // Whether the selected folder holds a mail with this Message-Id.
    [[nodiscard]] bool contains(const std::string& messageId);
    // A mail this login appended to the selected folder, with the UID the server reported (0: none).
    void appended(const std::string& messageId, uint32_t uid);

private:
    struct folder_entry {
        uint32_t uidValidity = 0;
        uint32_t uidNext = 1; // every mail below it is indexed
        std::unordered_multimap<std::string, uint32_t> uids;
    };

    void selected(const std::string& folder);
    void refresh();
    [[nodiscard]] bool keepsUids();
    void readFrom(folder_entry& folder, uint32_t firstUid);
    [[nodiscard]] bool confirmed(const std::string& key);
    [[nodiscard]] bool searched(const std::string& messageId);

    ImapClient& client_;
    std::map<std::string, folder_entry> folders_;
    std::string selectedFolder_;
    folder_entry* current_ = nullptr; // null while the selected folder is searched on the server
};

} // namespace mailbox
