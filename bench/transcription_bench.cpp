// How fast a recorded call is transcribed on this machine, as a multiple of real time: the seconds of the
// call heard per second of transcribing, for a mono and a stereo recording of the same spoken call. Real
// time itself is the peer, so the ratio is the multiple; there is no goal yet.
#include "bench/BenchReport.h"
#include "bench/QuietLog.h"
#include "recording/Transcript.h"
#include "recording/mp3_duration.h"
#include "tests/support/spoken_call.h"
#include "tests/support/temp_dir.h"

#include <chrono>
#include <cstdio>

namespace {

using testing_support::SpokenForm;

constexpr int rounds = 5;

// About a minute of a call, the two sides taking turns.
std::vector<testing_support::SpokenLine> conversation() {
    std::vector<testing_support::SpokenLine> lines;
    for (int repeat = 0; repeat < 3; ++repeat)
        lines.insert(lines.end(), testing_support::wellHeardConversation.begin(),
                     testing_support::wellHeardConversation.end());
    return lines;
}

double secondsToTranscribe(const std::filesystem::path& file) {
    const recording::TranscriptOptions options{"/usr/share/pocketsphinx/model/en-us", 24 * 60 * 60, "Bob"};
    const auto start = std::chrono::steady_clock::now();
    (void)recording::transcribe(file, options, [] { return false; });
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void measure(const char* name, const std::filesystem::path& file) {
    const double callSeconds = static_cast<double>(recording::mp3_duration_ms(file)) / 1000;
    bench::Measure speed(std::string("transcription of a ") + name + " call of " +
                             std::to_string(static_cast<int>(callSeconds)) + " s",
                         "real time", "x", {bench::Better::Higher, 1}); // no goal yet: reported without one
    for (int round = 0; round < rounds; ++round)
        speed.add(callSeconds / secondsToTranscribe(file), 1);
    speed.reportWithoutGoal();
}

} // namespace

int main() {
    bench::quietLog();
    testing_support::temp_dir folder;
    testing_support::writeSpokenCall(folder / "mono.mp3", SpokenForm::MonoMp3, conversation());
    testing_support::writeSpokenCall(folder / "stereo.mp3", SpokenForm::StereoMp3, conversation());
    measure("mono", folder / "mono.mp3");
    measure("stereo", folder / "stereo.mp3");
    return 0;
}
