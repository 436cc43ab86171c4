#include "skype/ICall.h"

#include "skype/IParticipant.h"
#include "skype/ISkype.h"

#include "tests/skype/EngineWithClient.h"

#include <gtest/gtest.h>

namespace skype {
namespace {

using skype_testing::CommandRow;
using skype_testing::EngineWithClient;
using skype_testing::joined;

TEST(ICallTest, CommandsAndValues) {
    EngineWithClient client;
    const auto call = [](ISkype& s) { return s.call("5"); };
    const std::string missing = "error: Parse Skype Response: requested type not found";
    // The client's current output devices, as it would write them.
    const auto outputIs = [&](const std::string& devices) {
        client.skype.updateState([&](sim::SkypeState& state) {
            state.findCall(5)->output = sim::DeviceList::parse(devices).value();
        });
    };
    const std::vector<CommandRow> rows = {
        {"partner",
         [&](ISkype& s) { return call(s)->partnerHandle(); },
         {"GET CALL 5 PARTNER_HANDLE"},
         "",
         "bob"},
        {"partner's name",
         [&](ISkype& s) { return call(s)->partnerDisplayName(); },
         {"GET CALL 5 PARTNER_DISPNAME"},
         "",
         "Bob Builder"},
        {"status",
         [&](ISkype& s) { return std::to_string(static_cast<int>(call(s)->status())); },
         {"GET CALL 5 STATUS"},
         "",
         "5"},
        {"status in lower case",
         [&](ISkype& s) { return std::to_string(static_cast<int>(call(s)->status())); },
         {"GET CALL 5 STATUS"},
         "{id} CALL 5 STATUS vm_cancelled",
         "19"},
        {"status of an unknown call",
         [](ISkype& s) { return std::to_string(static_cast<int>(s.call("77")->status())); },
         {"GET CALL 77 STATUS"},
         "",
         "-1"},
        {"type",
         [&](ISkype& s) { return std::to_string(static_cast<int>(call(s)->type())); },
         {"GET CALL 5 TYPE"},
         "",
         "2"},
        {"no capture port",
         [&](ISkype& s) { return call(s)->captureMicPort(); },
         {"GET CALL 5 CAPTURE_MIC"},
         "",
         missing},
        {"capture port",
         [&](ISkype& s) { return call(s)->captureMicPort(); },
         {"GET CALL 5 CAPTURE_MIC"},
         "{id} CALL 5 CAPTURE_MIC PORT=\"4000\"",
         "4000"},
        {"capture port in lower case and unquoted",
         [&](ISkype& s) { return call(s)->captureMicPort(); },
         {"GET CALL 5 CAPTURE_MIC"},
         "{id} CALL 5 CAPTURE_MIC port=4000",
         "4000"},
        {"sound card",
         [&](ISkype& s) { return call(s)->outputDevice(DeviceType::SoundCard); },
         {"GET CALL 5 OUTPUT"},
         "",
         "default"},
        {"no output port",
         [&](ISkype& s) { return call(s)->outputDevice(DeviceType::Port); },
         {"GET CALL 5 OUTPUT"},
         "",
         missing},
        {"output port",
         [&](ISkype& s) { return call(s)->outputDevice(DeviceType::Port); },
         {"GET CALL 5 OUTPUT"},
         "{id} CALL 5 OUTPUT SOUNDCARD=\"default\", PORT=\"4001\"",
         "4001"},
        {"set the capture port",
         [&](ISkype& s) {
             call(s)->setCaptureMicPort(40100);
             return "";
         },
         {"ALTER CALL 5 SET_CAPTURE_MIC PORT=\"40100\""},
         "",
         ""},
        {"set the output port, keeping the sound card",
         [&](ISkype& s) {
             call(s)->setOutputPort(40101);
             return "";
         },
         {"GET CALL 5 OUTPUT", "ALTER CALL 5 SET_OUTPUT SOUNDCARD=\"default\", PORT=\"40101\""},
         "",
         ""},
        {"set the output port, keeping a sound card written in lower case",
         [&](ISkype& s) {
             outputIs("soundcard=\"default\"");
             call(s)->setOutputPort(40102);
             return "";
         },
         {"GET CALL 5 OUTPUT", "ALTER CALL 5 SET_OUTPUT SOUNDCARD=\"default\", PORT=\"40102\""},
         "",
         ""},
        {"set the output port without a sound card",
         [&](ISkype& s) {
             outputIs("PORT=\"40101\"");
             call(s)->setOutputPort(40103);
             return "";
         },
         {"GET CALL 5 OUTPUT", "ALTER CALL 5 SET_OUTPUT PORT=\"40103\""},
         "",
         ""},
        {"set the output port of an output without devices",
         [&](ISkype& s) {
             outputIs("");
             call(s)->setOutputPort(40104);
             return "";
         },
         {"GET CALL 5 OUTPUT", "ALTER CALL 5 SET_OUTPUT PORT=\"40104\""},
         "",
         ""},
        {"participants",
         [&](ISkype& s) {
             return joined(call(s)->participants(), [](const IParticipant& p) {
                 return p.handle() + ":" + std::to_string(static_cast<int>(p.callType())) + ":" +
                        p.displayName();
             });
         },
         {"GET CALL 5 CONF_PARTICIPANTS_COUNT", "GET CALL 5 CONF_PARTICIPANT 0",
          "GET CALL 5 CONF_PARTICIPANT 1"},
         "",
         "bob:2:Bob Builder|carol:1:Carol  Café"},
        {"no participants",
         [&](ISkype& s) { return std::to_string(call(s)->participants().count()); },
         {"GET CALL 5 CONF_PARTICIPANTS_COUNT"},
         "{id} ERROR 13 Invalid PROP",
         "0"},
    };
    runRows(client, rows);

    // The client took every port; the output kept its sound card where it had one.
    const auto changes = client.skype.deviceChanges();
    ASSERT_EQ(changes.size(), 5u);
    EXPECT_EQ(changes[0].devices.valueOf("PORT"), "40100");
    EXPECT_EQ(changes[1].devices.valueOf("SOUNDCARD"), "default");
    EXPECT_EQ(changes[1].devices.valueOf("PORT"), "40101");
    EXPECT_EQ(changes[2].devices.valueOf("SOUNDCARD"), "default");
    EXPECT_EQ(changes[3].devices.valueOf("SOUNDCARD"), std::nullopt);
    EXPECT_EQ(changes[4].devices.valueOf("PORT"), "40104");
}

} // namespace
} // namespace skype
