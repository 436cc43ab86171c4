#pragma once

#include "skype/SkypeEnumerations.h"

#include <string>
#include <string_view>

namespace skype {

// A call's audio devices as Skype writes them: the type word, an equals sign and the value in double
// quotation marks (PORT="4000"); several are separated by a comma and a space.

// One device in that form; the value must not break the quotes.
[[nodiscard]] std::string deviceText(DeviceType type, std::string_view value);
// The value of the first device of this type anywhere in the text, up to its closing quotation mark.
// Throws "Parse Skype Response: requested type not found" when there is none.
[[nodiscard]] std::string readDevice(std::string_view devices, DeviceType type);

} // namespace skype
