#include "skype/CallDevices.h"

#include "runtime/pruntime_error.h"
#include "skype/CommandValue.h"
#include "skype/ReplyText.h"

#include <algorithm>

namespace skype {
namespace {

struct Device {
    std::string type; // upper case
    std::string_view value;
};

// The value at the front of the text, which is removed up to the comma after it: a quoted value runs to
// its closing quotation mark (or the end), so it may hold commas; an unquoted one runs to the next comma.
std::string_view takeValue(std::string_view& text) {
    text = trimSpaces(text);
    std::string_view value;
    if (text.starts_with('"')) {
        text.remove_prefix(1);
        value = text.substr(0, text.find('"'));
        text.remove_prefix(std::min(text.size(), value.size() + 1));
    } else {
        value = trimSpaces(text.substr(0, text.find(',')));
    }
    const auto comma = text.find(',');
    text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
    return value;
}

// The device at the front of the text, which is removed; nothing when no type and equals sign lead it.
std::optional<Device> takeDevice(std::string_view& text) {
    const auto equals = text.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    Device device{upperCase(trimSpaces(text.substr(0, equals))), {}};
    text.remove_prefix(equals + 1);
    device.value = takeValue(text);
    return device;
}

} // namespace

std::string deviceText(DeviceType type, std::string_view value) {
    return std::string(wordOf(type)) + '=' + quotedValue(value);
}

std::optional<std::string> findDevice(std::string_view devices, DeviceType type) {
    while (const auto device = takeDevice(devices))
        if (device->type == wordOf(type))
            return std::string(device->value);
    return std::nullopt;
}

std::string readDevice(std::string_view devices, DeviceType type) {
    auto value = findDevice(devices, type);
    if (!value)
        throw runtime::pruntime_error("Parse Skype Response: requested type not found");
    return std::move(*value);
}

} // namespace skype
