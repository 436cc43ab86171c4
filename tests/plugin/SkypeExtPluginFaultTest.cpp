#include "plugin/SkypeExtPlugin.h"
#include "runtime/time.h"

#include "tests/mailbox/UploadStallingProxy.h"
#include "tests/plugin/PluginSamples.h"
#include "tests/plugin/SkypeExtPluginImapRig.h"
#include "tests/support/child_process.h"
#include "tests/support/fault_injection.h"
#include "tests/support/imaplib_message_ids.h"
#include "tests/support/run_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <vector>

using testing_support::waitFor;

namespace {

using core::StatusCode;
using namespace std::chrono_literals;
using namespace skype_testing::samples;
using UploadCut = mailbox_testing::UploadStallingProxy::cut;

// The server's reconnection comes after its production delay, which grows with each failure.
constexpr auto reconnection = 70s;

// A time as the settings file holds it; the form sorts as the times do.
std::string asWritten(const runtime::time& moment) {
    return moment.format(runtime::time::standardForm);
}

// The plugin storing into Dovecot through a relay that holds Dovecot's answers from a point the test
// chooses, so that Dovecot can be killed there and restarted on the same port and Maildir.
class SkypeExtPluginFaultTest : public skype_testing::SkypeExtPluginImapRig {
protected:
    void useMailboxThroughProxy() {
        proxy_ = std::make_unique<mailbox_testing::UploadStallingProxy>(
            dovecot->imapsPort(), std::numeric_limits<size_t>::max(), UploadCut::answers);
        useMailbox({}, proxy_->port());
    }

    // Kills Dovecot once the relay has held its answers, or once the condition says the save went through
    // before the cut; the relay passes everything from then on.
    void killDovecotWhenCut(const std::function<bool()>& doneBeforeTheCut) {
        ASSERT_TRUE(waitFor([&] { return proxy_->stalled() || doneBeforeTheCut(); }, 30s));
        dovecot->kill();
        proxy_->passAll();
        ASSERT_TRUE(waitFor(
            [&] {
                return doneBeforeTheCut() ||
                       plugin->getStatus().server.code == StatusCode::CommunicationError;
            },
            30s));
    }

    void expectEachStoredOnce(const std::string& folder, size_t count) const {
        const auto ids = testing_support::messageIdsWithImaplib(dovecot->host(), dovecot->imapPort(), user,
                                                                password, folder);
        EXPECT_EQ(ids.size(), count) << testing::PrintToString(ids);
        EXPECT_EQ(std::set(ids.begin(), ids.end()).size(), ids.size()) << "a mail is stored twice";
    }

    // The past chats exported with Dovecot killed after so many bytes of the export: the chat bookmark on
    // disk never passes a chat that is not stored, and once Dovecot is back every chat is stored once.
    void killDuringTheChatExport(size_t cutAfter) {
        useMailboxThroughProxy();
        startPlugin();
        proxy_->cutAfter(cutAfter);
        (void)attachClient(pastChats);
        const auto allStored = [&] { return onDisk("HISTORY", "bookmark") == asWritten({lastPastChat, 0}); };
        killDovecotWhenCut(allStored);
        const std::string bookmark = onDisk("HISTORY", "bookmark");

        dovecot->start();
        std::set<std::string> subjects;
        for (const auto& mail : mails("Skype chats"))
            subjects.insert(mail.subject);
        const struct {
            int64_t time;
            const char* subject;
        } chats[] = {{bobChatTime, "Skype chat: Plans"},
                     {base + 1000, "Skype chat"},
                     {lastPastChat, "Skype group chat: Trip"}};
        for (const auto& chat : chats) {
            if (asWritten({chat.time, 0}) <= bookmark) {
                EXPECT_TRUE(subjects.contains(chat.subject))
                    << "the bookmark " << bookmark << " passed '" << chat.subject << "', which is not stored";
            }
        }

        EXPECT_TRUE(waitFor(allStored, reconnection));
        waitForSynchronisations(1);
        expectEachStoredOnce("Skype chats", 3);
    }

    // Skype, the simulator as a program of its own, killed at random points of recorded calls, a fresh
    // account and plugin for each: every recording ends, decodes and is handed on, and its call is stored.
    void killSkypeDuringRecordedCalls(int kills, uint32_t seed) {
        testing_support::fault_points points(seed);
        SCOPED_TRACE(points.name());
        const std::string testUser = user;
        for (int kill = 0; kill < kills && !HasFatalFailure(); ++kill) {
            const auto recordedBytes = points.between<uintmax_t>(2000, 12000);
            SCOPED_TRACE("kill " + std::to_string(kill) + " at " + std::to_string(recordedBytes) + " bytes");
            user = testUser + "-" + std::to_string(kill);
            dovecot->addUser(user, password);
            killSkypeDuringARecordedCall(recordedBytes);
            plugin.reset();
            std::filesystem::remove_all(callFolder);
        }
    }

    std::unique_ptr<mailbox_testing::UploadStallingProxy> proxy_;

private:
    void killSkypeDuringARecordedCall(uintmax_t recordedBytes) {
        useMailbox();
        tray.decision = core::RecordingDecision::Store;
        startPlugin();
        const auto scenario = folder / "recorded-call.txt";
        std::ofstream(scenario) << R"(user me "Me Myself" current
user bob "Bob Builder"
chat "#me/$bob;1" members=me,bob posters=bob topic=Plans
call 8 partner=bob name="Bob Builder" status=RINGING type=OUTGOING_P2P
attach success
api-available
await attach
call-status 8 INPROGRESS
)";
        const long started = log.count("I call 8 started");
        const long recorded = tray.count("call recorded");
        testing_support::child_process skype({SKYPESIM_PATH, scenario.string()});
        ASSERT_TRUE(waitFor([&] { return log.count("I call 8 started") > started; }));
        plugin->startRecording();
        ASSERT_TRUE(waitFor([&] {
            std::error_code error;
            for (const auto& file : std::filesystem::directory_iterator(callFolder / "me", error))
                if (file.path().extension() == ".mp3" && file.file_size(error) >= recordedBytes)
                    return true;
            return false;
        }));

        skype.kill(SIGKILL);
        ASSERT_TRUE(waitFor([&] { return tray.count("call recorded") == recorded + 1; }));
        const auto call = tray.calls().back();
        const auto decoded = testing_support::runProcess(
            {"mpg123", "-q", "-s", "--mono", call->recordingFiles.at(0).string()});
        EXPECT_EQ(decoded.exitCode, 0);
        EXPECT_GT(decoded.output.size(), 2 * recordedBytes) << "16-bit samples of at least 32 kbit/s";
        expectCallStored(call, "Bob Builder <bob@skype.invalid>");
    }
};

TEST_F(SkypeExtPluginFaultTest, DovecotKilledDuringTheChatExportStoresEachChatOnce) {
    // Past the first chat's mail, into the second one's.
    killDuringTheChatExport(3000);
}

class SkypeExtPluginLongFaultTest : public testing_support::LongFaultsFixture<SkypeExtPluginFaultTest> {};

TEST_F(SkypeExtPluginLongFaultTest, DovecotKilledAtRandomPointsOfTheChatExportStoresEachChatOnce) {
    testing_support::fault_points points(4);
    SCOPED_TRACE(points.name());
    const std::string testUser = user;
    for (int kill = 0; kill < 20; ++kill) {
        const size_t cutAfter = points.between<size_t>(0, 12000);
        SCOPED_TRACE("kill " + std::to_string(kill) + " after " + std::to_string(cutAfter) + " bytes");
        plugin.reset();
        clients.clear();
        user = testUser + "-" + std::to_string(kill);
        dovecot->addUser(user, password);
        killDuringTheChatExport(cutAfter);
        if (HasFatalFailure())
            return;
    }
}

TEST_F(SkypeExtPluginFaultTest, SkypeKilledAtRandomPointsOfARecordedCallLeavesADecodableStoredRecording) {
    killSkypeDuringRecordedCalls(3, 5);
}

TEST_F(SkypeExtPluginLongFaultTest,
       SkypeKilledAtManyRandomPointsOfARecordedCallLeavesADecodableStoredRecording) {
    killSkypeDuringRecordedCalls(20, 6);
}

// Dovecot has stored the recording's mail but dies before its answer arrives: the call bookmark stays
// where it was, and after the restart the call is sent again and found stored, so it is stored once.
TEST_F(SkypeExtPluginFaultTest, DovecotKilledDuringARecordingUploadStoresItOnce) {
    useMailboxThroughProxy();
    tray.decision = core::RecordingDecision::Store;
    startPlugin();
    auto& client = connectClient(callWithBob);
    recordCall(client, bobCall);
    const std::string bookmarkBefore = onDisk("CALL_HISTORY", "bookmark");
    // Into the mail's literal: the commands before it take a few hundred bytes.
    proxy_->cutAfter(3000);
    client.sendCallStatus(bobCall, sim::CallStatus::Finished);
    ASSERT_TRUE(waitFor([&] { return tray.count("call recorded") == 1; }));
    const auto call = tray.calls().at(0);
    ASSERT_TRUE(
        waitFor([&] { return proxy_->stalled() && dovecot->deliveredMails(user, "Skype calls") == 1; }, 30s));

    killDovecotWhenCut([] { return false; });
    EXPECT_EQ(onDisk("CALL_HISTORY", "bookmark"), bookmarkBefore) << "the upload was never acknowledged";

    dovecot->start();
    ASSERT_TRUE(
        waitFor([&] { return plugin->properties().getCallBookmark().seconds() == call->startTime.seconds(); },
                reconnection));
    expectEachStoredOnce("Skype calls", 1);
    const auto stored = mails("Skype calls");
    ASSERT_EQ(stored.size(), 1u);
    ASSERT_EQ(stored[0].attachments.size(), 1u);
    EXPECT_TRUE(stored[0].attachments[0].second == contentOf(call->recordingFiles.at(0)))
        << "the attachment differs from the MP3 file";
}

} // namespace
