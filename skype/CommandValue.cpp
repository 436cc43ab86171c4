#include "skype/CommandValue.h"

#include "runtime/pruntime_error.h"

namespace skype {
namespace {

constexpr std::string_view lineBreaks("\r\n\0", 3);

[[nodiscard]] std::string refusingAny(std::string_view value, std::string_view forbidden) {
    if (value.find_first_of(forbidden) != std::string_view::npos)
        throw runtime::pruntime_error("invalid character in Skype command value");
    return std::string(value);
}

} // namespace

std::string commandValue(std::string_view value) {
    return refusingAny(value, lineBreaks);
}

std::string quotedValue(std::string_view value) {
    return '"' + refusingAny(value, std::string(lineBreaks) + '"') + '"';
}

} // namespace skype
