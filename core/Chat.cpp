#include "core/Chat.h"

#include "core/DurationText.h"

namespace core {

namespace {

runtime::time wholeSeconds(const runtime::time& time) {
    return {time.seconds(), 0};
}

} // namespace

Chat::Chat(const Chat& other)
    : networkKey_(other.networkKey_), participants_(other.copyParticipants()),
      messages_(other.copyMessages()), topic_(other.topic_), timestamp_(other.timestamp_),
      notes_(other.notes_), forwards_(other.forwards_), flagged_(other.flagged_), folder_(other.folder_) {}

Participants Chat::copyParticipants() const {
    runtime::scoped_lock lock(lock_);
    return participants_;
}

void Chat::setParticipants(Participants participants) {
    runtime::scoped_lock lock(lock_);
    participants_ = std::move(participants);
}

void Chat::addMessage(MessagePtr message) {
    runtime::scoped_lock lock(lock_);
    messages_.push_back(std::move(message));
}

MessageList Chat::copyMessages() const {
    runtime::scoped_lock lock(lock_);
    return messages_;
}

void Chat::clearMessages() {
    runtime::scoped_lock lock(lock_);
    messages_.clear();
}

bool Chat::isEmpty() const {
    runtime::scoped_lock lock(lock_);
    return messages_.empty();
}

runtime::time Chat::firstMessageTime() const {
    runtime::scoped_lock lock(lock_);
    return messages_.empty() ? runtime::time() : wholeSeconds(messages_.front()->time);
}

runtime::time Chat::lastMessageTime() const {
    runtime::scoped_lock lock(lock_);
    return messages_.empty() ? runtime::time() : wholeSeconds(messages_.back()->time);
}

std::string Chat::durationText() const {
    runtime::scoped_lock lock(lock_);
    return core::durationText(lastMessageTime().difference(firstMessageTime()));
}

std::string Chat::startTimeText() const {
    runtime::scoped_lock lock(lock_);
    return messages_.empty() ? std::string() : firstMessageTime().format(runtime::time::clockForm);
}

int32_t Chat::firstAuthorKind() const {
    runtime::scoped_lock lock(lock_);
    return messages_.empty() ? 0 : messages_.front()->author.networkKey();
}

ChatPtr newChat() {
    return std::make_shared<Chat>();
}

} // namespace core
