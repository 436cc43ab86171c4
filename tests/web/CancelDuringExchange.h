#pragma once

#include "web/OAuthorizationHelper.h"

#include "tests/support/AuthorizationOutcomes.h"
#include "tests/support/HostilePeer.h"
#include "tests/support/wait_for.h"

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace web_testing {

// Cancels a sign-in whose token exchange waits on a silent token server: Cancel returns at once, the
// user hears of the cancel, and the exchange's connection is dropped.
inline void
expectCancelReturnsAtOnceAndAbandonsTheExchange(web::OAuthorizationHelper& helper,
                                                const testing_support::AuthorizationOutcomes& outcomes,
                                                const testing_support::HostilePeer& tokenServer) {
    using testing_support::waitFor;
    ASSERT_TRUE(waitFor([&] { return tokenServer.connections() == 1; }));
    std::atomic<bool> returned = false;
    std::thread cancelling([&] {
        helper.cancel();
        returned.store(true);
    });
    // Far below the exchange's own limit of 20 s.
    EXPECT_TRUE(waitFor([&] { return returned.load(); }, std::chrono::seconds(5)));
    cancelling.join();

    EXPECT_THAT(outcomes.calls(),
                testing::ElementsAre("failed: The authorization in the web browser was cancelled."));
    EXPECT_TRUE(waitFor([&] { return tokenServer.allClosed(); }, std::chrono::seconds(5)));
}

} // namespace web_testing
