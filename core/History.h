#pragma once

#include "core/CallRecord.h"
#include "core/Chat.h"
#include "core/ComponentStatus.h"
#include "core/Contact.h"
#include "core/Message.h"
#include "runtime/critical_section.h"
#include "runtime/time.h"

#include <cstdint>
#include <map>
#include <vector>

namespace core {

// Reads the messenger's existing history for synchronisation. Used from the core's thread; only the status
// is shared with other threads.
class History {
public:
    History();
    virtual ~History() = default;
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    // Refreshes the source and the status.
    virtual void open();
    // Drops cached data.
    virtual void reset();
    // The first message later than the bookmark, or null when there is none.
    [[nodiscard]] virtual MessagePtr getNextMessage(const runtime::time& bookmark);
    [[nodiscard]] virtual int32_t getMessageCount(const runtime::time& bookmark) = 0;
    [[nodiscard]] virtual std::vector<Contact> getContacts() = 0;
    [[nodiscard]] virtual std::vector<Contact> getProfiles();
    // Writes messages received by back synchronisation into the local history.
    virtual void putMessages(const MessageList& messages);
    [[nodiscard]] virtual ChatList getChats(const runtime::time& bookmark, int32_t count);
    [[nodiscard]] virtual int32_t getChatCount(const runtime::time& bookmark);
    [[nodiscard]] virtual CallRecordList getCalls(const runtime::time& bookmark, int32_t count);
    [[nodiscard]] virtual int32_t getCallCount(const runtime::time& bookmark);
    // Fills the message cache with messages after the bookmark.
    virtual void loadMessages(const runtime::time& bookmark);

    [[nodiscard]] ComponentStatus getStatus() const;
    void setStatus(ComponentStatus status);

protected:
    void cacheMessage(const MessagePtr& message);
    void clearCache();
    // When set, a bookmark past the cached history reopens the source once before giving up.
    void setReload(bool reload) { reload_ = reload; }

private:
    [[nodiscard]] MessagePtr cachedAfter(const runtime::time& bookmark) const;
    [[nodiscard]] MessagePtr loadAfter(const runtime::time& bookmark);

    std::map<runtime::time, MessagePtr> cache_;
    bool reload_ = false;
    ComponentStatus status_;
    mutable runtime::critical_section lock_;
};

} // namespace core
