#include "sim/DeviceList.h"

#include "sim/TextWords.h"

#include <algorithm>
#include <array>
#include <limits>

namespace sim {
namespace {

constexpr std::array<std::string_view, 3> deviceTypes{"SOUNDCARD", "PORT", "FILE"};

bool isKnownType(std::string_view type) {
    for (const auto known : deviceTypes)
        if (known == type)
            return true;
    return false;
}

std::optional<uint16_t> portNumber(std::string_view value) {
    const auto number = parseInt32(value);
    if (!number || *number < 0 || *number > std::numeric_limits<uint16_t>::max())
        return std::nullopt;
    return static_cast<uint16_t>(*number);
}

// Reads the value at the front of the text and removes it: up to the closing quote, or unquoted up to the
// next comma; nothing when a quote is not closed or there is no value.
std::optional<std::string> takeValue(std::string_view& text, bool quoted) {
    if (!quoted) {
        const auto value = trimSpaces(text.substr(0, text.find(',')));
        text.remove_prefix(std::min(text.size(), text.find(',')));
        return value.empty() ? std::nullopt : std::optional<std::string>(value);
    }
    const auto closing = text.find('"', 1);
    if (closing == std::string_view::npos)
        return std::nullopt;
    std::string value(text.substr(1, closing - 1));
    text.remove_prefix(closing + 1);
    return value;
}

// Reads TYPE="value" or TYPE=value from the front of the text and removes it; nothing when it is not there.
std::optional<Device> takeDevice(std::string_view& text) {
    const auto equals = text.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    const auto written = trimSpaces(text.substr(0, equals));
    text.remove_prefix(equals + 1);
    const bool quoted = text.starts_with('"');
    auto value = takeValue(text, quoted);
    if (!value)
        return std::nullopt;
    Device device{toUpper(written), std::move(*value), quoted, written != toUpper(written)};
    if (!isKnownType(device.type) || (device.type == "PORT" && !portNumber(device.value)))
        return std::nullopt;
    return device;
}

std::string writtenType(const Device& device) {
    std::string type = device.type;
    if (device.lowerCase)
        for (char& c : type)
            c = static_cast<char>(c - 'A' + 'a');
    return type;
}

} // namespace

std::optional<DeviceList> DeviceList::parse(std::string_view text) {
    std::vector<Device> devices;
    text = trimSpaces(text);
    while (!text.empty()) {
        auto device = takeDevice(text);
        if (!device)
            return std::nullopt;
        devices.push_back(std::move(*device));
        text = trimSpaces(text);
        if (text.empty())
            break;
        if (text.front() != ',')
            return std::nullopt;
        text = trimSpaces(text.substr(1));
        if (text.empty())
            return std::nullopt;
    }
    return DeviceList(std::move(devices));
}

std::string DeviceList::format() const {
    std::string text;
    for (const auto& device : devices_) {
        if (!text.empty())
            text += ", ";
        text += writtenType(device) + "=" + (device.quoted ? "\"" + device.value + "\"" : device.value);
    }
    return text;
}

std::optional<std::string> DeviceList::valueOf(std::string_view type) const {
    for (const auto& device : devices_)
        if (device.type == type)
            return device.value;
    return std::nullopt;
}

std::optional<uint16_t> DeviceList::port() const {
    const auto value = valueOf("PORT");
    if (!value)
        return std::nullopt;
    const auto number = portNumber(*value);
    if (!number || *number == 0)
        return std::nullopt;
    return number;
}

} // namespace sim
