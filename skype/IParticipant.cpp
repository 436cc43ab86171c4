#include "skype/IParticipant.h"

#include "runtime/charset.h"

namespace skype {
namespace {

// Cuts the next word off the front of the text; words are separated by one space each.
[[nodiscard]] std::string_view takeWord(std::string_view& text) {
    const auto end = text.find(' ');
    const auto word = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    return word;
}

} // namespace

IParticipant IParticipant::fromValue(std::string_view value) {
    const auto handle = takeWord(value);
    const auto callType = takeWord(value);
    (void)takeWord(value);
    return {std::string(handle), std::string(value), callTypeFromText(callType)};
}

std::wstring IParticipant::wideHandle() const {
    return runtime::fromUtf8(handle_);
}

std::wstring IParticipant::wideDisplayName() const {
    return runtime::fromUtf8(displayName_);
}

} // namespace skype
