#include "plugin/SkypeApi.h"

#include "tests/plugin/SkypeApiFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

class SkypeApiPeopleTest : public skype_testing::SkypeApiFixture {};

TEST_F(SkypeApiPeopleTest, TheCallInProgressNamesItsPartnersAndTheConferencesOthers) {
    // Bob's call, which Carol joins.
    skype.updateState([](sim::SkypeState& state) {
        sim::Call call;
        call.id = 5;
        call.partnerHandle = "bob";
        call.partnerDisplayName = "Bob Builder";
        call.participants = {
            {"carol", sim::CallType::IncomingP2p, sim::CallStatus::InProgress, "Carol Cross"}};
        state.addCall(call);
    });
    connect();
    EXPECT_TRUE(api.callPartners().others().empty()) << "no call yet";
    skype.sendCallStatus(5, sim::CallStatus::InProgress);
    ASSERT_TRUE(
        testing_support::waitFor([&] { return log.countMentioning("conference opened, id: 5") == 1; }));
    const core::Participants partners = api.callPartners();
    EXPECT_EQ(partners.identifierList(), "bob, carol");
    EXPECT_EQ(partners.displayList(), "Bob Builder, Carol Cross");
}

TEST_F(SkypeApiPeopleTest, FullNamesAreThoseSkypeKnows) {
    EXPECT_TRUE(api.fullNames({"bob"}).empty()) << "not connected";
    connect();
    EXPECT_EQ(api.fullNames({"bob", "carol", "nobody"}),
              (std::map<std::string, std::string>{{"bob", "Bob Builder"}, {"carol", "Carol Caf\xc3\xa9"}}));
}

} // namespace
