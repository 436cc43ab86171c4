#include "skype/CallDevices.h"

#include "runtime/pruntime_error.h"
#include "skype/CommandValue.h"

namespace skype {

std::string deviceText(DeviceType type, std::string_view value) {
    return std::string(wordOf(type)) + '=' + quotedValue(value);
}

std::string readDevice(std::string_view devices, DeviceType type) {
    const std::string opening = std::string(wordOf(type)) + "=\"";
    const auto at = devices.find(opening);
    if (at == std::string_view::npos)
        throw runtime::pruntime_error("Parse Skype Response: requested type not found");
    const auto value = devices.substr(at + opening.size());
    return std::string(value.substr(0, value.find('"')));
}

} // namespace skype
