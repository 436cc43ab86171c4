#pragma once

#include "plugin/QualifyingMessages.h"
#include "plugin/WorkerPacing.h"
#include "runtime/time.h"
#include "skype/CCollection.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace skype {

class IChat;
class IChatMessage;
class ISkype;

// A client's chat with its message list, as the indexing reads it.
struct ListedChat {
    std::shared_ptr<IChat> chat;
    CCollection<IChatMessage> messages;
    int32_t newestMessageId = 0;
};

// One chat, or one segment of a long chat, waiting for the history export.
struct ChatIndexEntry {
    std::shared_ptr<ISkype> skype; // the client it came from
    std::shared_ptr<IChat> chat;
    std::vector<QualifyingMessage> messages; // in time order; empty: all qualifying messages of the chat
    std::optional<QualifyingMessage> newest; // of a whole chat, as the index read it
};

// The chats of the attached clients that are newer than a bookmark, ordered by time, each under a time
// of its own. Used by the Skype worker's thread only.
class ChatIndex {
public:
    // Indexes every client's chats; ends early when a stop is requested. Errors are logged and keep what
    // was indexed so far.
    void build(const std::vector<std::shared_ptr<ISkype>>& instances, const runtime::time& bookmark,
               const WorkerPacing& pacing);
    // Under the time, moved on by 1 ms while it is taken.
    void add(const runtime::time& time, ChatIndexEntry entry);
    void clear() { entries_.clear(); }

    [[nodiscard]] bool isEmpty() const { return entries_.empty(); }
    [[nodiscard]] int32_t count() const { return static_cast<int32_t>(entries_.size()); }
    [[nodiscard]] const std::map<runtime::time, ChatIndexEntry>& entries() const { return entries_; }

private:
    // False when a stop was requested.
    [[nodiscard]] bool indexInstance(const std::shared_ptr<ISkype>& skype, const runtime::time& bookmark,
                                     const WorkerPacing& pacing);
    // False when a stop was requested; true also when more than the allowed old chats in a row ended it.
    [[nodiscard]] bool indexListed(const std::shared_ptr<ISkype>& skype,
                                   const std::vector<ListedChat>& listed, int32_t count,
                                   const runtime::time& bookmark, const WorkerPacing& pacing);
    // Logs the stop when one was requested.
    [[nodiscard]] static bool stopped(const WorkerPacing& pacing);
    void indexChat(const std::shared_ptr<ISkype>& skype, const std::shared_ptr<IChat>& chat,
                   const QualifyingMessage& newest, const runtime::time& bookmark);
    void indexSegments(const std::shared_ptr<ISkype>& skype, const std::shared_ptr<IChat>& chat,
                       const QualifyingMessage& newest, const runtime::time& bookmark);

    std::map<runtime::time, ChatIndexEntry> entries_;
};

} // namespace skype
