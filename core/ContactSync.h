#pragma once

#include "core/Contact.h"
#include "core/CoreState.h"
#include "core/SyncProgress.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace core {

// Saves the contacts whose record changed since they were last stored, in batches that keep the avatars
// sent at once to about 64 KiB.
class ContactSync : public CoreStateT<3> {
public:
    static constexpr int64_t batchAvatarBytes = 65536;

    void start(StartSyncEvent& event);
    // True while this synchronisation has more to do.
    [[nodiscard]] bool contactSaved(SaveMessageAckEvent& event);

private:
    // From the front of the pending list up to and including the contact with which the avatars reach
    // the limit; never empty while contacts are pending.
    [[nodiscard]] std::vector<Contact> nextBatch() const;
    void saveBatch(const std::vector<Contact>& batch);

    std::deque<Contact> pending_; // sent or not, until acknowledged
    int32_t total_ = 0;
    int32_t saved_ = 0;
    SyncProgress progress_;
    int32_t outstanding_ = 0; // of the batch in flight
};

} // namespace core
