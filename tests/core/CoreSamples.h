#pragma once

#include "core/CallRecord.h"
#include "core/Chat.h"
#include "core/Contact.h"
#include "core/Message.h"
#include "core/NetworkKey.h"
#include "runtime/time.h"
#include "tests/core/UtcZone.h"

#include <cstdint>
#include <string>
#include <vector>

namespace core_testing {

// Sample records, timed in seconds after the sample time.
inline runtime::time at(int64_t seconds, uint32_t milliseconds = 0) {
    return {sampleSeconds + seconds, milliseconds};
}

inline std::string text(const runtime::time& time) {
    return time.format(runtime::time::standardForm);
}

inline core::MessagePtr sampleMessage(const runtime::time& time, std::string body = "hello") {
    core::MessagePtr message = core::newMessage(time, std::move(body), core::MessageDirection::Received);
    message->author = core::Contact("alice", "Alice", core::skypeNetworkKey);
    return message;
}

inline core::MessageList sampleMessages(int count) {
    core::MessageList messages;
    for (int index = 1; index <= count; ++index)
        messages.push_back(sampleMessage(at(index)));
    return messages;
}

inline core::ChatPtr sampleChat(const runtime::time& time) {
    core::ChatPtr chat = core::newChat();
    chat->setTimestamp(time);
    chat->addMessage(sampleMessage(time));
    return chat;
}

inline core::CallRecordPtr sampleCall(const runtime::time& start,
                                      core::RecordingDecision decision = core::RecordingDecision::Undecided) {
    core::CallRecordPtr call = core::newCallRecord(static_cast<int32_t>(start.seconds() % 100000));
    call->startTime = start;
    call->recordingDecision = decision;
    return call;
}

inline core::Contact sampleContact(const std::string& identifier, size_t avatarBytes = 0) {
    core::Contact contact(identifier, "Name of " + identifier, core::skypeNetworkKey);
    if (avatarBytes > 0)
        contact.setAvatar({std::vector<uint8_t>(avatarBytes, 0x5a), "png"});
    return contact;
}

} // namespace core_testing
