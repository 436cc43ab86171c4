#include "skype/IChatMessage.h"

#include "skype/CSkypeStringRequest.h"
#include "skype/IChat.h"
#include "skype/SkypeValues.h"

namespace skype {

IChatMessage::IChatMessage(std::shared_ptr<SkypeApiHandler> handler, int32_t id)
    : handler_(std::move(handler)), id_(id) {}

std::string IChatMessage::get(std::string_view property) const {
    return CSkypeStringRequest::execute(
        *handler_, "CHATMESSAGE " + std::to_string(id_) + ' ' + std::string(property), RequestMode::Get);
}

MessageStatus IChatMessage::status() const {
    return messageStatusFromText(get("STATUS"));
}

MessageType IChatMessage::type() const {
    return messageTypeFromText(get("TYPE"));
}

double IChatMessage::timestamp() const {
    return dateFromText(get("TIMESTAMP"));
}

std::string IChatMessage::chatName() const {
    return get("CHATNAME");
}

std::shared_ptr<IChat> IChatMessage::chat() const {
    return std::make_shared<IChat>(handler_, chatName());
}

std::string IChatMessage::fromHandle() const {
    return get("FROM_HANDLE");
}

std::string IChatMessage::body() const {
    return get("BODY");
}

std::string IChatMessage::fromDisplayName() const {
    return get("FROM_DISPNAME");
}

} // namespace skype
