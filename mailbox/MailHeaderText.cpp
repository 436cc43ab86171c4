#include "mailbox/MailHeaderText.h"

#include "mailbox/ProductTexts.h"
#include "runtime/base64.h"
#include "runtime/pruntime_error.h"

#include <algorithm>
#include <cstdlib>

namespace mailbox {

namespace {

std::string withoutCharacters(std::string text, std::string_view removed) {
    std::erase_if(text, [removed](char c) { return removed.find(c) != std::string_view::npos; });
    return text;
}

} // namespace

std::string encodedWord(std::string_view text) {
    if (text.empty())
        return {};
    // The encoder breaks long output into lines; an encoded word must stay one piece.
    return "=?utf-8?B?" + withoutCharacters(runtime::base64Encode(text), "\n") + "?=";
}

std::string headerValue(std::string_view text) {
    return withoutCharacters(std::string(text), "\r\n");
}

std::string mailAddress(const core::Participant& person, const ContactAddress& contactAddress) {
    const std::string address = "<" + headerValue(contactAddress(person.identifier)) + ">";
    if (person.displayName.empty())
        return address;
    return encodedWord(person.displayName) + " " + address;
}

std::string mailDate(const runtime::time& time) {
    const int64_t hours = time.utcOffset() / 3600;
    const char sign = hours >= 1 ? '+' : '-';
    return time.format("%a, %d %b %Y %H:%M:%S ") +
           runtime::formatText("%c%02u00", sign, static_cast<unsigned>(std::llabs(hours)));
}

std::string messageId(uint32_t first, uint32_t second, uint32_t third) {
    return runtime::formatText("<%u.%u.%u@%s>", first, second, third, messageIdDomain);
}

} // namespace mailbox
