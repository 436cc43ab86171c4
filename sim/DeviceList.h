#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// One audio end of a call: a type word (SOUNDCARD, PORT, FILE) and its value. Skype writes a device back
// as it was given: the value quoted or not, the type in upper or lower case.
struct Device {
    std::string type; // upper case
    std::string value;
    bool quoted = true;
    bool lowerCase = false;

    bool operator==(const Device&) const = default;
};

// The devices of one call property (CAPTURE_MIC, OUTPUT): SOUNDCARD=default, PORT="5555"; empty when
// the property has no device.
class DeviceList {
public:
    DeviceList() = default;
    explicit DeviceList(std::vector<Device> devices) : devices_(std::move(devices)) {}

    // Nothing when the text is not a comma-separated list of TYPE="value" or TYPE=value with known types
    // (in any case) and, for PORT, a port number.
    [[nodiscard]] static std::optional<DeviceList> parse(std::string_view text);

    [[nodiscard]] std::string format() const;
    [[nodiscard]] std::optional<std::string> valueOf(std::string_view type) const;
    // The PORT device's port; nothing without one and for port 0, which means "not redirected".
    [[nodiscard]] std::optional<uint16_t> port() const;
    [[nodiscard]] const std::vector<Device>& devices() const { return devices_; }

    bool operator==(const DeviceList&) const = default;

private:
    std::vector<Device> devices_;
};

} // namespace sim
