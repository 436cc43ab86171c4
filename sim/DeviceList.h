#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// One audio end of a call as Skype writes it: a type word (SOUNDCARD, PORT, FILE) and a quoted value.
struct Device {
    std::string type;
    std::string value;

    bool operator==(const Device&) const = default;
};

// The devices of one call property (CAPTURE_MIC, OUTPUT): SOUNDCARD="default", PORT="5555".
class DeviceList {
public:
    DeviceList() = default;
    explicit DeviceList(std::vector<Device> devices) : devices_(std::move(devices)) {}

    // Nothing when the text is not a comma-separated list of TYPE="value" with known types and, for PORT,
    // a port number.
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
