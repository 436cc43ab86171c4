// Throughput of the whole recording path end to end: the simulated client streams two 16 kHz channels at
// full speed over loopback TCP into a conference's receivers, which mix and encode them; against the lame
// command-line encoder and libmp3lame's API on the same pre-mixed PCM, in the same run.
#include "bench/RecordingBenchAudio.h"
#include "recording/Recorder.h"
#include "sim/AudioChannel.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/wait_for.h"

namespace {

using namespace recording_bench;

constexpr size_t chunkBytes = pieceSamples * 2;

std::vector<uint8_t> bytesOf(const std::vector<int16_t>& samples) {
    const auto* first = reinterpret_cast<const uint8_t*>(samples.data());
    return {first, first + samples.size() * 2};
}

void require(bool condition, const char* what) {
    if (!condition)
        throw std::runtime_error(what);
}

// From the start of the recording until the MP3 is closed with every streamed byte in it.
double timeLoopback(const sim::AudioSignal& mic, const sim::AudioSignal& output,
                    const std::filesystem::path& file, const testing_support::CapturedLog& log) {
    recording::Recorder recorder; // listening since the conference opened, before recording starts
    const auto closes = log.countMentioning("handle_read() socket close");
    const auto start = clock_type::now();
    recorder.start(file, 1, 0);
    sim::AudioChannel micChannel(recorder.micPort(), {mic, sim::Pace::Fast, {chunkBytes}, {}});
    sim::AudioChannel outputChannel(recorder.outputPort(), {output, sim::Pace::Fast, {chunkBytes}, {}});
    require(testing_support::waitFor(
                [&] { return micChannel.stats().finished && outputChannel.stats().finished; },
                std::chrono::minutes(2)),
            "the simulated client did not stream everything");
    micChannel.stop();
    outputChannel.stop();
    // Polled finely: the poll's delay would count against ours.
    require(testing_support::waitFor(
                [&] { return log.countMentioning("handle_read() socket close") == closes + 2; },
                std::chrono::seconds(10), std::chrono::microseconds(100)),
            "the receivers did not read to the end");
    recorder.stop();
    return secondsSince(start);
}

} // namespace

int main() {
    testing_support::temp_dir folder;
    const Audio audio(folder);
    const auto micSignal = sim::AudioSignal::fromPcm(bytesOf(audio.mic));
    const auto outputSignal = sim::AudioSignal::fromPcm(bytesOf(audio.output));
    testing_support::CapturedLog log;
    compareWithLame(
        "recording end to end over loopback", folder, audio, {bench::Better::Higher, 0.95},
        [&](const std::filesystem::path& file) { return timeLoopback(micSignal, outputSignal, file, log); });
    return 0;
}
