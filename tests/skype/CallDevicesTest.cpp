#include "skype/CallDevices.h"

#include <gtest/gtest.h>

#include <string>

namespace skype {
namespace {

TEST(CallDevicesTest, DevicesAreWrittenAsTypeEqualsQuotedValue) {
    EXPECT_EQ(deviceText(DeviceType::Port, "4000"), "PORT=\"4000\"");
    EXPECT_EQ(deviceText(DeviceType::SoundCard, "default"), "SOUNDCARD=\"default\"");
    EXPECT_EQ(deviceText(DeviceType::File, "/tmp/a b.wav"), "FILE=\"/tmp/a b.wav\"");
    EXPECT_THROW((void)deviceText(DeviceType::SoundCard, "x\", PORT=\"1"), std::runtime_error);
}

TEST(CallDevicesTest, ReadingFindsTheTypeAnywhereInEveryFormClientsWrite) {
    struct Row {
        const char* name;
        std::string devices;
        DeviceType type;
        std::string value;
    };
    const Row rows[] = {
        {"first", "SOUNDCARD=\"default\", PORT=\"4000\"", DeviceType::SoundCard, "default"},
        {"second", "SOUNDCARD=\"default\", PORT=\"4000\"", DeviceType::Port, "4000"},
        {"alone", "PORT=\"4001\"", DeviceType::Port, "4001"},
        {"empty value", "PORT=\"\"", DeviceType::Port, ""},
        {"file with spaces", "FILE=\"/tmp/a b.wav\"", DeviceType::File, "/tmp/a b.wav"},
        {"unclosed", "PORT=\"4002", DeviceType::Port, "4002"},
        {"comma inside quotes", "FILE=\"/tmp/a, b.wav\", PORT=\"4003\"", DeviceType::Port, "4003"},
        {"lower-case type", "file=\"/tmp/c.wav\"", DeviceType::File, "/tmp/c.wav"},
        {"unquoted value", "SOUNDCARD=default", DeviceType::SoundCard, "default"},
        {"unquoted values", "SOUNDCARD=default,PORT=4004", DeviceType::Port, "4004"},
        {"blanks around the equals sign", "SOUNDCARD = \"default\"", DeviceType::SoundCard, "default"},
        {"not a prefix of another type", "XPORT=\"1\", PORT=\"4005\"", DeviceType::Port, "4005"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(readDevice(row.devices, row.type), row.value) << row.name;
}

TEST(CallDevicesTest, AMissingTypeIsFoundNowhereAndIsAParseErrorToRead) {
    for (const std::string devices : {"PORT=\"4000\"", "", " ", "SOUNDCARD", "soundcards=\"x\""}) {
        EXPECT_FALSE(findDevice(devices, DeviceType::SoundCard).has_value()) << devices;
        try {
            (void)readDevice(devices, DeviceType::SoundCard);
            FAIL() << devices;
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), "Parse Skype Response: requested type not found");
        }
    }
}

} // namespace
} // namespace skype
