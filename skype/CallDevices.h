#pragma once

#include "skype/SkypeEnumerations.h"

#include <optional>
#include <string>
#include <string_view>

namespace skype {

// A call's audio devices: the type word, an equals sign and the value, several separated by a comma
// (SOUNDCARD="default", PORT="4000"). The program writes them so; clients also answer with the type in
// lower case (file="…"), with the value unquoted (SOUNDCARD=default), or with no device at all.

// One device in the program's form; the value must not break the quotes.
[[nodiscard]] std::string deviceText(DeviceType type, std::string_view value);
// The value of the first device of this type in any of the client's forms; nothing when there is none.
[[nodiscard]] std::optional<std::string> findDevice(std::string_view devices, DeviceType type);
// The same, but throws "Parse Skype Response: requested type not found" when there is none.
[[nodiscard]] std::string readDevice(std::string_view devices, DeviceType type);

} // namespace skype
