#pragma once

#include "core/LoginData.h"
#include "runtime/base64.h"
#include "tests/plugin/SkypeExtPluginRig.h"
#include "tests/support/DovecotServer.h"
#include "tests/support/run_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace skype_testing {

// One mail as an independent client (Python's imaplib and email packages) reads it, header words decoded.
struct read_mail {
    std::string subject;
    std::string from;
    std::string to;
    std::string html;
    std::string flags;                                            // as IMAP names them, joined by spaces
    std::vector<std::pair<std::string, std::string>> attachments; // content type, decoded bytes
};

// The whole plugin storing into a Dovecot account of the test's own name, over TLS trusted through the
// test CA. One Dovecot serves the suite; a test that took it away leaves it running for the next.
class SkypeExtPluginImapRig : public SkypeExtPluginRig {
protected:
    static constexpr const char* password = "m4il-Secret";

    static void SetUpTestSuite() { dovecot = std::make_unique<testing_support::DovecotServer>(); }
    static void TearDownTestSuite() { dovecot.reset(); }

    void SetUp() override {
        // Named after the test; a parameterised test's "/" is no character for a login.
        user = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(user.begin(), user.end(), '/', '-');
        dovecot->addUser(user, password);
    }
    void TearDown() override {
        SkypeExtPluginRig::TearDown();
        if (!dovecot->isRunning())
            dovecot->start();
    }

    // The mail server as a user enters it, and the login as the options dialog stores it; more settings of
    // the call history section may come first. Another port than Dovecot's IMAPS port leads to it through
    // a relay.
    void useMailbox(const std::string& callHistoryLines = {}, uint16_t port = 0) {
        useSettings(callHistoryLines + "[CONNECTION]\nmail_server=custom\nmail_server_addr=" +
                    dovecot->host() + "\nmail_server_ssl=true\nmail_server_port=" +
                    std::to_string(port != 0 ? port : dovecot->imapsPort()) +
                    "\nca_file=" + dovecot->caFile().string() + "\n");
        plugin = std::make_unique<skype::SkypeExtPlugin>(settingsPath.string(), timings, &runtime::time::now,
                                                         transcribing);
        plugin->properties().setLogin({user, password, false, {}, {}});
    }

    [[nodiscard]] int64_t chatBookmark() { return plugin->properties().getBookmark().seconds(); }

    // Every mail of the folder, in the order the server holds them.
    [[nodiscard]] std::vector<read_mail> mails(const std::string& mailFolder) const {
        const auto result =
            testing_support::runProcess({"/usr/bin/python3", "-c", readerScript, dovecot->host(),
                                         std::to_string(dovecot->imapPort()), user, password, mailFolder});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        std::vector<read_mail> all;
        std::istringstream lines(result.output);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string name;
            std::string value;
            fields >> name >> value;
            if (name == "mail")
                all.emplace_back();
            else if (name == "attachment") {
                std::string payload;
                fields >> payload;
                all.back().attachments.emplace_back(runtime::base64Decode(value),
                                                    runtime::base64Decode(payload));
            } else
                field(all.back(), name) = runtime::base64Decode(value);
        }
        return all;
    }

    // The call in progress and recording, with some of its audio through.
    void recordCall(sim::SkypeSimulator& client, int32_t callId) {
        client.sendCallStatus(callId, sim::CallStatus::InProgress);
        ASSERT_TRUE(testing_support::waitFor(
            [&] { return log.contains("I call " + std::to_string(callId) + " started"); }));
        plugin->startRecording();
        ASSERT_TRUE(testing_support::waitFor([&] {
            const auto stats = client.audioStats(callId, sim::AudioChannelKind::Output);
            return stats && stats->bytesSent >= 32000;
        }));
    }

    // The call's mail in the calls folder, its attachment the recording byte for byte.
    void expectCallStored(const core::CallRecordPtr& call, const std::string& from) {
        ASSERT_EQ(call->recordingFiles.size(), 1u);
        ASSERT_TRUE(testing_support::waitFor(
            [&] { return plugin->properties().getCallBookmark() == call->startTime; }));
        const auto stored = mails("Skype calls");
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_THAT(stored[0].subject, testing::StartsWith("Skype call"));
        EXPECT_EQ(stored[0].from, from);
        ASSERT_EQ(stored[0].attachments.size(), 1u);
        EXPECT_EQ(stored[0].attachments[0].first, "audio/mpeg");
        const std::string recorded = contentOf(call->recordingFiles[0]);
        EXPECT_FALSE(recorded.empty());
        EXPECT_TRUE(stored[0].attachments[0].second == recorded)
            << "the attachment differs from the MP3 file";
    }

    [[nodiscard]] static std::string contentOf(const std::filesystem::path& file) {
        std::ifstream input(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
    }

    static inline std::unique_ptr<testing_support::DovecotServer> dovecot;
    std::string user;

private:
    // One "mail" line per mail, then one line per field and attachment, every value in Base64.
    static constexpr const char* readerScript = R"(
import base64, email, imaplib, sys
from email import policy
host, port, user, secret, folder = sys.argv[1:6]
def out(name, *values):
    print(name, *(base64.b64encode(v if isinstance(v, bytes) else v.encode()).decode() for v in values))
imap = imaplib.IMAP4(host, int(port))
imap.login(user, secret)
imap.select('"%s"' % folder, readonly=True)
for number in imap.search(None, 'ALL')[1][0].split():
    meta, raw = imap.fetch(number, '(FLAGS BODY.PEEK[])')[1][0]
    mail = email.message_from_bytes(raw, policy=policy.default)
    out('mail', '')
    out('flags', b' '.join(imaplib.ParseFlags(meta)))
    for name in ('subject', 'from', 'to'):
        out(name, str(mail[name] or ''))
    html = mail.get_body(('html',))
    out('html', html.get_content() if html else '')
    for part in mail.iter_attachments():
        out('attachment', part.get_content_type(), part.get_payload(decode=True))
imap.logout()
)";

    [[nodiscard]] static std::string& field(read_mail& mail, const std::string& name) {
        if (name == "subject")
            return mail.subject;
        if (name == "from")
            return mail.from;
        if (name == "to")
            return mail.to;
        if (name == "flags")
            return mail.flags;
        return mail.html;
    }
};

} // namespace skype_testing
