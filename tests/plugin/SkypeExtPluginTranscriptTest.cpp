#include "plugin/SkypeExtPlugin.h"

#include "tests/plugin/PluginSamples.h"
#include "tests/plugin/SkypeExtPluginImapRig.h"
#include "tests/support/spoken_call.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using testing::HasSubstr;
using testing::Not;
using testing_support::Side;
using testing_support::SpokenForm;
using testing_support::SpokenLine;
using testing_support::waitFor;

namespace {

using namespace skype_testing::samples;

const std::vector<SpokenLine>& conversation = testing_support::wellHeardConversation;

// A call with Bob spoken by espeak-ng on both of the simulator's streams, recorded and stored in the
// mailbox with transcripts switched on.
class SkypeExtPluginTranscriptTest : public skype_testing::SkypeExtPluginImapRig {
protected:
    void recordASpokenCall(const std::string& advancedLines) {
        testing_support::writeSpokenCall(folder / "me.wav", SpokenForm::MySideWav, conversation);
        testing_support::writeSpokenCall(folder / "other.wav", SpokenForm::OtherSideWav, conversation);
        useMailbox("[ADVANCED]\ntranscribe_calls=true\n" + advancedLines);
        tray.decision = core::RecordingDecision::Store;
        startPlugin();
        auto& client = connectClient(callWithBob);
        client.setCallAudio(bobCall, sim::AudioChannelKind::Microphone,
                            {sim::AudioSignal::fromWav(folder / "me.wav"), sim::Pace::RealTime});
        client.setCallAudio(bobCall, sim::AudioChannelKind::Output,
                            {sim::AudioSignal::fromWav(folder / "other.wav"), sim::Pace::RealTime});
        recordCall(client, bobCall);
        ASSERT_TRUE(waitFor(
            [&] {
                for (const auto kind : {sim::AudioChannelKind::Microphone, sim::AudioChannelKind::Output}) {
                    const auto stats = client.audioStats(bobCall, kind);
                    if (!stats || !stats->finished)
                        return false;
                }
                return true;
            },
            std::chrono::seconds(60)));
        client.sendCallStatus(bobCall, sim::CallStatus::Finished);
        ASSERT_TRUE(waitFor([&] { return tray.count("call recorded") == 1; }));
        const auto call = tray.calls().at(0);
        ASSERT_TRUE(waitFor([&] { return plugin->properties().getCallBookmark() == call->startTime; },
                            std::chrono::minutes(4)));
    }

    // The only stored call mail's HTML.
    [[nodiscard]] std::string storedHtml() {
        const auto stored = mails("Skype calls");
        EXPECT_EQ(stored.size(), 1u);
        return stored.empty() ? std::string() : stored[0].html;
    }
};

TEST_F(SkypeExtPluginTranscriptTest, ASpokenCallIsStoredWithATranscriptInWhichMostWordsAppear) {
    ASSERT_NO_FATAL_FAILURE(recordASpokenCall(""));
    const std::string html = storedHtml();
    const size_t at = html.find("<b>Transcript:</b>");
    ASSERT_NE(at, std::string::npos) << html;
    EXPECT_GT(testing_support::heardShare(html.substr(at), conversation), 0.6) << html.substr(at);
    const auto call = tray.calls().at(0);
    const auto text = std::filesystem::path(call->recordingFiles.at(0)).replace_extension(".txt");
    EXPECT_THAT(html, HasSubstr(call->transcripts.at(0).substr(0, call->transcripts.at(0).find('\n'))));
    EXPECT_EQ(contentOf(text), call->transcripts.at(0));
}

TEST_F(SkypeExtPluginTranscriptTest, InAStereoRecordingEachLineSaysWhoSpoke) {
    ASSERT_NO_FATAL_FAILURE(recordASpokenCall("record_stereo=true\n"));
    const std::string transcript = tray.calls().at(0)->transcripts.at(0);
    std::string mine;
    std::string bobs;
    std::istringstream lines(transcript);
    for (std::string line; std::getline(lines, line);) {
        const size_t me = line.find("] Me: ");
        const size_t bob = line.find("] Bob Builder: ");
        ASSERT_TRUE(me != std::string::npos || bob != std::string::npos) << line;
        (me != std::string::npos ? mine : bobs) += line.substr(line.find(": ") + 2) + " ";
    }
    EXPECT_GT(testing_support::heardShare(mine, conversation, Side::Me), 0.6) << transcript;
    EXPECT_GT(testing_support::heardShare(bobs, conversation, Side::Other), 0.6) << transcript;
    EXPECT_THAT(storedHtml(), HasSubstr("] Bob Builder: "));
}

TEST_F(SkypeExtPluginTranscriptTest, WithTheModelMissingTheCallIsStoredWithoutATranscriptAndTheReasonLogged) {
    ASSERT_NO_FATAL_FAILURE(recordASpokenCall("transcribe_model=" + (folder / "no-model").string() + "\n"));
    EXPECT_THAT(storedHtml(), Not(HasSubstr("Transcript:")));
    EXPECT_EQ(log.countMentioning((folder / "no-model" / "en-us").string()), 1);
}

} // namespace
