#include "core/Message.h"

#include "core/RecordSeparators.h"

namespace core {

std::string Message::recordText() const {
    std::string record = time.format(runtime::time::standardForm);
    for (const std::string& field :
         {author.recordText(), std::string(direction != MessageDirection::Sent ? "1" : "0"),
          withoutSeparators(text), std::to_string(networkKey)})
        record += unitSeparator + field;
    if (messengerId != 0)
        record += unitSeparator + std::to_string(messengerId);
    return record + recordSeparator;
}

MessagePtr newMessage(const runtime::time& time, std::string text, MessageDirection direction) {
    auto message = std::make_shared<Message>();
    message->time = time;
    message->text = std::move(text);
    message->direction = direction;
    return message;
}

MessagePtr newEmptyMessage() {
    return std::make_shared<Message>();
}

} // namespace core
