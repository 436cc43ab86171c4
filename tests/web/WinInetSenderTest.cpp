#include "web/WinInetSender.h"

#include "tests/support/HostilePeer.h"
#include "tests/support/HttpsServer.h"
#include "tests/support/wait_for.h"

#include <gmock/gmock.h>

#include <atomic>
#include <optional>
#include <thread>

namespace web {
namespace {

using testing_support::waitFor;

// A failed entry is dropped and the ones behind it are still sent.
TEST(WinInetSenderTest, SendsEachEntryAsAPostAndKeepsGoingAfterAFailure) {
    testing_support::HttpsServer server;
    server.respond("/service/register", 200, "OK", "welcome");
    WinInetSender sender(server.caFile());
    auto unreachable =
        std::make_shared<WinInetSender::entry>("https://127.0.0.1:1/service/register", "register");
    auto good =
        std::make_shared<WinInetSender::entry>(server.baseAddress() + "service/register?user=a", "register");

    sender.post(unreachable);
    sender.post(good);

    ASSERT_TRUE(waitFor([&] { return good->done.load(); }));
    EXPECT_EQ(good->result, "welcome");
    EXPECT_FALSE(unreachable->done.load());
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().front().method, "POST");
    EXPECT_EQ(server.requests().front().target, "/service/register?user=a");
    EXPECT_EQ(server.requests().front().headers.at("User-Agent"), "Varnolt");
}

// The program's end does not wait out the request's limit of 20 s on a server that stays silent.
TEST(WinInetSenderTest, DestroyingTheSenderAbandonsTheRequestInProgress) {
    testing_support::HostilePeer peer(testing_support::HostilePeer::behaviour::silent);
    std::optional<WinInetSender> sender(std::in_place);
    auto waiting =
        std::make_shared<WinInetSender::entry>(peer.address("http") + "service/register", "register");
    sender->post(waiting);
    ASSERT_TRUE(waitFor([&] { return peer.connections() == 1; }));

    std::atomic<bool> destroyed = false;
    std::thread destroying([&] {
        sender.reset();
        destroyed.store(true);
    });

    // Well before the request's own limit.
    EXPECT_TRUE(waitFor([&] { return destroyed.load(); }));
    destroying.join();
    EXPECT_TRUE(waitFor([&] { return peer.allClosed(); }));
    EXPECT_FALSE(waiting->done.load());
}

} // namespace
} // namespace web
