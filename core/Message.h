#pragma once

#include "core/Contact.h"
#include "runtime/time.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace core {

enum class MessageDirection : int32_t {
    Sent = 0,    // written by the local user
    Received = 1 // from another participant
};

// One chat message. Built on one thread, then shared read-only, except that the hook makes its time unique.
struct Message {
    runtime::time time;
    std::string text;
    MessageDirection direction = MessageDirection::Sent;
    Contact author;
    int32_t networkKey = 0;  // of the core that hands it to storage
    int64_t messengerId = 0; // 0 when the messenger gave none
    // Free for the messenger side; copied with the record.
    std::string extra1;
    std::string extra2;

    // The line of the file history: fields separated by 0x1F, ended by 0x1E.
    [[nodiscard]] std::string recordText() const;
};

using MessagePtr = std::shared_ptr<Message>;
using MessageList = std::vector<MessagePtr>;

[[nodiscard]] MessagePtr newMessage(const runtime::time& time, std::string text, MessageDirection direction);
[[nodiscard]] MessagePtr newEmptyMessage();

} // namespace core
