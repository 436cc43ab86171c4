// What the ID3v2 tag costs a recording: the recording path (two minutes of a call) with the tagging of its
// file after the call, against the same path untagged, round by round. Both figures come from one run of the
// path, so the ratio is the share the tagging adds, without the noise of two encodings.
#include "bench/QuietLog.h"
#include "bench/RecordingBenchAudio.h"
#include "recording/Encoder.h"
#include "recording/RecordingTags.h"

namespace {

using namespace recording_bench;

// The encoding, which is nearly all of the recording path's work; leaving out the mixer's small share can
// only make the tag's share look larger.
double timeRecordingPath(const Audio& audio, const std::filesystem::path& file) {
    const auto start = clock_type::now();
    recording::Encoder encoder(file, 1, 0);
    const std::span<const int16_t> mixed(audio.mixed);
    for (size_t at = 0; at < mixed.size(); at += pieceSamples)
        encoder.encode(mixed.subspan(at, std::min(pieceSamples, mixed.size() - at)));
    encoder.close();
    return secondsSince(start);
}

// A call with notes, so that every frame of the tag is written.
core::CallRecordPtr callOf(const std::filesystem::path& file) {
    auto call = core::newCallRecord(1);
    call->participants.setOwnUser("me", "Me Myself");
    call->participants.add({"bob", "Bob Builder", {}});
    call->startTime = runtime::time::now();
    call->notes = L"Call back about the offer before Friday";
    call->recordingFiles = {file};
    return call;
}

double timeTagging(const std::filesystem::path& file) {
    const auto call = callOf(file);
    const auto start = clock_type::now();
    recording::tagRecording(*call);
    return secondsSince(start);
}

} // namespace

int main() {
    bench::quietLog();
    testing_support::temp_dir folder;
    const Audio audio(folder);
    bench::Measure measure("recording path with the ID3v2 tag", "untagged", "s",
                           {bench::Better::Lower, 1.01});
    for (int round = 0; round < rounds; ++round) {
        const auto file = folder / ("call " + std::to_string(round) + ".mp3");
        const double recording = timeRecordingPath(audio, file);
        const double tagging = timeTagging(file);
        measure.add(recording + tagging, recording);
    }
    measure.report();
    return 0;
}
