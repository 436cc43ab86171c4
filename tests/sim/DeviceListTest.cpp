#include "sim/DeviceList.h"

#include "sim/SkypeRecords.h"

#include <gtest/gtest.h>

namespace {

using sim::Device;
using sim::DeviceList;

TEST(DeviceListTest, ParsesTheDeviceFormsProgramsSend) {
    struct Row {
        const char* name;
        const char* text;
        std::vector<Device> devices;
    };
    const Row rows[] = {
        {"port alone", "PORT=\"5555\"", {{"PORT", "5555"}}},
        {"sound card and port",
         "SOUNDCARD=\"default\", PORT=\"5556\"",
         {{"SOUNDCARD", "default"}, {"PORT", "5556"}}},
        {"comma without space",
         "SOUNDCARD=\"default\",PORT=\"1\"",
         {{"SOUNDCARD", "default"}, {"PORT", "1"}}},
        {"file with spaces", "FILE=\"/tmp/a b.wav\"", {{"FILE", "/tmp/a b.wav"}}},
        {"lower-case type", "port=\"7\"", {{"PORT", "7", true, true}}},
        {"unquoted values",
         "SOUNDCARD=default, PORT=8",
         {{"SOUNDCARD", "default", false}, {"PORT", "8", false}}},
        {"nothing", "", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto parsed = DeviceList::parse(row.text);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->devices(), row.devices);
    }
}

TEST(DeviceListTest, RefusesMalformedDevices) {
    const char* rows[] = {
        "PORT=",                            // no value
        "PORT=\"5555",                      // quote not closed
        "SPEAKER=\"1\"",                    // unknown type
        "PORT=\"x\"",                       // port not a number
        "PORT=\"70000\"",                   // port too large
        "PORT=\"1\" SOUNDCARD=\"default\"", // no comma between
        "PORT=\"1\",",                      // trailing comma
    };
    for (const char* text : rows) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(DeviceList::parse(text).has_value());
    }
}

TEST(DeviceListTest, FormatsAsSkypeWritesAndFindsThePort) {
    const DeviceList devices({{"SOUNDCARD", "default"}, {"PORT", "5556"}});
    EXPECT_EQ(devices.format(), "SOUNDCARD=\"default\", PORT=\"5556\"");
    for (const char* written : {"SOUNDCARD=default, file=\"/tmp/a b.wav\", PORT=\"1\"", ""})
        EXPECT_EQ(DeviceList::parse(written)->format(), written) << "written back as given";
    EXPECT_EQ(sim::Call().output.format(), "SOUNDCARD=default");
    EXPECT_EQ(devices.port(), std::optional<uint16_t>(5556));
    EXPECT_EQ(devices.valueOf("SOUNDCARD"), std::optional<std::string>("default"));
    EXPECT_FALSE(DeviceList(std::vector<Device>{{"SOUNDCARD", "default"}}).port().has_value());
    EXPECT_FALSE(DeviceList(std::vector<Device>{{"PORT", "0"}}).port().has_value())
        << "port 0 means not redirected";
}

} // namespace
