#include "core/ContactSync.h"

#include "runtime/crc32.h"
#include "tests/core/CoreRig.h"
#include "tests/core/CoreSamples.h"

#include <gmock/gmock.h>

namespace core {
namespace {

using core_testing::CoreRig;
using core_testing::sampleContact;

// The server's view of a synchronisation as "save N" and "ack" steps.
std::vector<std::string> steps(const CoreRig& rig) {
    std::vector<std::string> steps;
    for (const std::string& entry : rig.server.entries()) {
        if (entry.starts_with("save messages "))
            steps.push_back("save " + entry.substr(14));
        else if (entry.starts_with("ack message "))
            steps.push_back("ack");
    }
    return steps;
}

TEST(ContactSyncTest, BatchesCloseWhenTheirAvatarsReach64KiB) {
    struct Row {
        std::vector<size_t> avatars;
        std::vector<std::string> steps;
    };
    const Row rows[] = {
        {{40000, 40000, 40000}, {"save 2", "ack", "ack", "save 1", "ack"}},
        {{70000, 10, 10}, {"save 1", "ack", "save 2", "ack", "ack"}},
        {{0, 0, 0}, {"save 3", "ack", "ack", "ack"}},
        {{65535, 1, 0}, {"save 2", "ack", "ack", "save 1", "ack"}},
        {{10, 65525, 5}, {"save 3", "ack", "ack", "ack"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.avatars));
        CoreRig rig;
        for (size_t index = 0; index < row.avatars.size(); ++index)
            rig.script.contacts.push_back(
                sampleContact("friend " + std::to_string(index), row.avatars[index]));
        rig.settings().setBisync(true);
        ASSERT_TRUE(rig.start());
        ASSERT_TRUE(rig.waitForBackSyncFrom({}));
        EXPECT_EQ(steps(rig), row.steps);
        EXPECT_EQ(rig.progress(), (std::vector<int>{0, 16, 33, 50, 100}));
        EXPECT_TRUE(rig.logged("[N] [core] start contact synchronization: 3 contacts..."));
        EXPECT_TRUE(rig.logged("[N] [core] contact synchronization done"));
        // Contact checksums are saved within a second.
        const Contact& last = rig.script.contacts.back();
        EXPECT_TRUE(rig.waitOnDisk("CONTACTS 5", last.identifier(),
                                   std::to_string(runtime::crc32(last.recordText().c_str()))));
    }
}

TEST(ContactSyncTest, SendsOnlyChangedContactsAndNothingOnceStored) {
    CoreRig rig;
    const Contact unchanged = sampleContact("bob");
    rig.script.contacts = {unchanged, sampleContact("carol", 300)};
    rig.settings().setContactCrc(unchanged.identifier(), unchanged.networkKey(),
                                 runtime::crc32(unchanged.recordText().c_str()));
    rig.settings().setBisync(true);
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.waitForBackSyncFrom({}));
    EXPECT_EQ(steps(rig), (std::vector<std::string>{"save 1", "ack"}));
    EXPECT_TRUE(rig.logged("start contact synchronization: 1 contacts..."));

    ASSERT_TRUE(rig.restart());
    ASSERT_TRUE(testing_support::waitFor([&] { return rig.server.count("back sync") == 2; }));
    EXPECT_EQ(rig.server.count("save messages"), 1u);
}

} // namespace
} // namespace core
