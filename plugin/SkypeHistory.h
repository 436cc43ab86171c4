#pragma once

#include "core/History.h"

namespace skype {

class SkypeApi;

// The Skype history as the core's synchronisation reads it: chats and recorded calls through the Skype
// worker. Messages, contacts and profiles are not read one by one; a history that is not supported says
// so when asked for them.
class SkypeHistory final : public core::History {
public:
    // The worker is not owned and outlives the history.
    SkypeHistory(SkypeApi& worker, bool supported);

    void open() override;
    void reset() override;
    [[nodiscard]] int32_t getMessageCount(const runtime::time& bookmark) override;
    [[nodiscard]] std::vector<core::Contact> getContacts() override;
    [[nodiscard]] std::vector<core::Contact> getProfiles() override;
    void loadMessages(const runtime::time& bookmark) override;
    // An empty answer may come from an index built before the newest history arrived: the index is
    // cleared and asked once more.
    [[nodiscard]] core::ChatList getChats(const runtime::time& bookmark, int32_t count) override;
    [[nodiscard]] int32_t getChatCount(const runtime::time& bookmark) override;
    [[nodiscard]] core::CallRecordList getCalls(const runtime::time& bookmark, int32_t count) override;
    [[nodiscard]] int32_t getCallCount(const runtime::time& bookmark) override;

private:
    // Throws "not supported" when the history is not.
    void requireSupport() const;

    SkypeApi& worker_;
    const bool supported_;
};

} // namespace skype
