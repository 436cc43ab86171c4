#include "mailbox/ImapServer.h"

#include "mailbox/SmtpForwarder.h"
#include "tests/mailbox/ForwardingEvents.h"
#include "tests/mailbox/ImapServerRig.h"
#include "tests/support/HostilePeer.h"
#include "tests/support/wait_for.h"

#include <gmock/gmock.h>

#include <atomic>
#include <thread>

namespace mailbox {
namespace {

using namespace mailbox_testing;
using testing_support::HostilePeer;
using testing_support::waitFor;

constexpr int64_t sampleSeconds = 1709643720; // 2024-03-05 13:02:00 UTC

class SmtpForwardExitTest : public DovecotTest {};

// The mailbox goes with the program's end; a forward that waits on the server's verdict must not hold
// it for the reply limit.
TEST_F(SmtpForwardExitTest, TheEndOfTheMailboxAbortsAForwardInProgressAndKeepsTheStoredChat) {
    HostilePeer smtp(HostilePeer::behaviour::smtpStallAfterData);
    ForwardingEvents events;
    core::TrayIndicator forwardingTray;
    core::MailServerData mailServer = custom(false);
    mailServer.smtpHost = "127.0.0.1";
    mailServer.smtpPort = smtp.port();
    mailServer.smtpSecurity = core::SmtpSecurity::None;
    imap_server_options options = trustingTheTestCa();
    options.forwarder = std::make_shared<SmtpForwarder>(events, forwardingTray, std::filesystem::path());
    WorkerRig rig(mailServer, std::move(options));
    rig.server->login({user_, password, false, {}, {}}, false);
    ASSERT_TRUE(rig.reaches(core::StatusCode::LoggedIn)) << rig.server->getStatus().text;
    rig.server->saveChats({chatFromAnna("Hello", sampleSeconds, "friend@example.com")});
    ASSERT_TRUE(waitFor([&] { return smtp.received().find("\r\n.\r\n") != std::string::npos; }));

    std::atomic<bool> ended = false;
    std::thread ending([&] {
        rig.server.reset();
        ended.store(true);
    });
    // Far below the reply limit of 30 s.
    EXPECT_TRUE(waitFor([&] { return ended.load(); }));
    ending.join();

    EXPECT_THAT(rig.handler.calls(), testing::Contains("chat ack"));
    ASSERT_EQ(events.calls().size(), 1u);
    EXPECT_THAT(events.calls().front(), testing::StartsWith("failed:Failed to forward Skype chat."));
}

} // namespace
} // namespace mailbox
