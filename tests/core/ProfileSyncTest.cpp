#include "core/ProfileSync.h"

#include "runtime/crc32.h"
#include "tests/core/CoreRig.h"
#include "tests/core/CoreSamples.h"

#include <gmock/gmock.h>

namespace core {
namespace {

using core_testing::at;
using core_testing::CoreRig;
using core_testing::sampleContact;

uint32_t crcOf(const Contact& contact) {
    return runtime::crc32(contact.recordText().c_str());
}

TEST(ProfileSyncTest, StoresChangedProfilesAndSkipsThemOnceStored) {
    CoreRig rig;
    const Contact unchanged = sampleContact("me");
    const Contact changed = sampleContact("me at work", 100);
    rig.script.profiles = {unchanged, changed};
    rig.settings().setProfileCrc(unchanged.identifier(), unchanged.networkKey(), crcOf(unchanged));
    rig.settings().setBisync(true);
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.waitForBackSyncFrom({}));
    EXPECT_TRUE(rig.logged("[N] [core] start profile synchronization: 1 profiles..."));
    EXPECT_TRUE(rig.logged("[I] [core] saving contacts, count: 1"));
    EXPECT_TRUE(rig.logged("[N] [core] profile synchronization done"));
    EXPECT_EQ(rig.server.startingWith("save messages"), std::vector<std::string>{"save messages 1"});
    // Profile checksums are written at once.
    EXPECT_EQ(rig.onDisk("PROFILES 5", "me at work"), std::to_string(crcOf(changed)));

    ASSERT_TRUE(rig.restart());
    ASSERT_TRUE(testing_support::waitFor([&] { return rig.server.count("back sync") == 2; }));
    EXPECT_EQ(rig.server.count("save messages"), 1u);
}

TEST(ProfileSyncTest, WaitsForEveryProfileBeforeTheChainGoesOn) {
    CoreRig rig;
    rig.script.profiles = {sampleContact("me"), sampleContact("me at work")};
    rig.script.contacts = {sampleContact("bob")};
    rig.holdAcks = true;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(CoreRig::waitForEntry(rig.server, "save messages 2"));

    rig.ackingServer().release(1);
    ASSERT_TRUE(testing_support::waitFor([&] { return rig.settings().getProfileCrc("me", 5) != 0; }));
    EXPECT_FALSE(rig.logged("profile synchronization done"));
    rig.ackingServer().release(1);
    ASSERT_TRUE(rig.waitForLog("[N] [core] start contact synchronization: 1 contacts..."));
    EXPECT_TRUE(rig.logged("profile synchronization done"));
}

TEST(ProfileSyncTest, IsNotEnteredWhenNoProfileChanged) {
    CoreRig rig;
    const Contact profile = sampleContact("me", 10);
    rig.script.profiles = {profile};
    rig.settings().setProfileCrc(profile.identifier(), profile.networkKey(), crcOf(profile));
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.waitForLog("waiting for new chats/calls..."));
    EXPECT_FALSE(rig.logged("start profile synchronization"));
    EXPECT_EQ(rig.server.count("save"), 0u);
}

} // namespace
} // namespace core
