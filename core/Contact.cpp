#include "core/Contact.h"

#include "core/RecordSeparators.h"
#include "runtime/base64.h"
#include "runtime/text_codecs.h"

#include <string_view>

namespace core {

namespace {

void appendJoined(std::string& text, const std::string& part) {
    if (!text.empty())
        text += '|';
    text += part;
}

} // namespace

Contact::Contact(std::string identifier, std::string displayName, int32_t networkKey)
    : networkKey_(networkKey), identifier_(sanitizedField(std::move(identifier))),
      displayName_(sanitizedField(std::move(displayName))) {}

std::string Contact::recordText(AvatarEncoding encoding) const {
    std::string text = identifier_ + contactFieldSeparator + displayName_ + contactFieldSeparator +
                       std::to_string(networkKey_);
    if (!hasDetails())
        return text;
    for (const std::string& part :
         {std::to_string(status_), groupsText(), profileText(), avatarText(encoding)})
        text += contactFieldSeparator + part;
    return text;
}

bool Contact::hasDetails() const {
    return status_ == 1 || !groups_.empty() || !profile_.empty() || !avatar_.bytes.empty();
}

std::string Contact::groupsText() const {
    std::string text;
    for (const std::string& group : groups_)
        appendJoined(text, runtime::urlEncode(group));
    return text;
}

std::string Contact::profileText() const {
    std::string text;
    for (const auto& [name, value] : profile_) {
        if (value)
            appendJoined(text, sanitizedField(name) + "=" + sanitizedField(*value));
    }
    return text;
}

std::string Contact::avatarText(AvatarEncoding encoding) const {
    if (avatar_.bytes.empty())
        return {};
    const std::string_view bytes(reinterpret_cast<const char*>(avatar_.bytes.data()), avatar_.bytes.size());
    const std::string text =
        "avatar=" + runtime::base64Encode(bytes) + "|format=" + sanitizedField(avatar_.format);
    return encoding == AvatarEncoding::UrlEncoded ? runtime::urlEncode(text) : text;
}

} // namespace core
