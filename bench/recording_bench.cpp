// Throughput of the recording path: two 16 kHz channels through Mixer and Encoder, against the lame
// command-line encoder and libmp3lame's API on the same pre-mixed PCM, in the same run.
#include "bench/QuietLog.h"
#include "bench/RecordingBenchAudio.h"
#include "recording/Mixer.h"

namespace {

using namespace recording_bench;

double timeMixerAndEncoder(const Audio& audio, const std::filesystem::path& file) {
    const auto start = clock_type::now();
    recording::Mixer mixer;
    mixer.start(file, 1, 0);
    const auto* micBytes = reinterpret_cast<const uint8_t*>(audio.mic.data());
    const auto* outputBytes = reinterpret_cast<const uint8_t*>(audio.output.data());
    const size_t total = audio.mic.size() * 2;
    for (size_t at = 0; at < total; at += pieceSamples * 2) {
        const size_t count = std::min(pieceSamples * 2, total - at);
        mixer.mix(0, micBytes + at, count);
        mixer.mix(1, outputBytes + at, count);
    }
    mixer.stop();
    return secondsSince(start);
}

} // namespace

int main() {
    bench::quietLog();
    testing_support::temp_dir folder;
    const Audio audio(folder);
    compareWithLame("recording path (Mixer + Encoder)", folder, audio,
                    {bench::Better::Higher, 0.97, {}, 0.95},
                    [&](const std::filesystem::path& file) { return timeMixerAndEncoder(audio, file); });
    return 0;
}
