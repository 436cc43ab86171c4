// Throughput of the whole recording path end to end: the simulated client streams two 16 kHz channels at
// full speed over loopback TCP into a conference's receivers, which mix and encode them; against the lame
// command-line encoder on the same pre-mixed PCM, in the same run.
#include "recording/Mixer.h"
#include "recording/Recorder.h"
#include "sim/AudioChannel.h"

#include "tests/skype/CapturedLog.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

constexpr int sampleRate = 16000;
constexpr int seconds = 120;
constexpr int rounds = 5;
constexpr size_t chunkBytes = 1600;

using clock_type = std::chrono::steady_clock;

std::vector<int16_t> voice(double frequency, unsigned seed) {
    std::mt19937 noise(seed);
    std::normal_distribution<double> hiss(0.0, 300.0);
    std::vector<int16_t> samples(static_cast<size_t>(sampleRate) * seconds);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(
            6000 * std::sin(2 * M_PI * frequency * static_cast<double>(i) / sampleRate) + hiss(noise));
    return samples;
}

std::vector<uint8_t> bytesOf(const std::vector<int16_t>& samples) {
    const auto* first = reinterpret_cast<const uint8_t*>(samples.data());
    return {first, first + samples.size() * 2};
}

double medianSeconds(std::vector<double> runs) {
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

void require(bool condition, const char* what) {
    if (!condition)
        throw std::runtime_error(what);
}

// From the start of the recording until the MP3 is closed with every streamed byte in it.
double timeLoopback(const sim::AudioSignal& mic, const sim::AudioSignal& output,
                    const std::filesystem::path& file, const skype_testing::CapturedLog& log) {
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
    require(testing_support::waitFor(
                [&] { return log.countMentioning("handle_read() socket close") == closes + 2; }),
            "the receivers did not read to the end");
    recorder.stop();
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

double timeLame(const std::filesystem::path& raw, const std::filesystem::path& file) {
    const auto start = clock_type::now();
    const auto result = testing_support::runProcess({"lame", "--silent", "-r", "-s", "16", "--bitwidth", "16",
                                                     "--signed", "--little-endian", "-m", "m", "-b", "32",
                                                     "-q", "5", raw.string(), file.string()});
    require(result.exitCode == 0, "lame failed");
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

} // namespace

int main() {
    testing_support::temp_dir folder;
    const std::vector<int16_t> mic = voice(440, 1);
    const std::vector<int16_t> output = voice(660, 2);
    std::vector<int16_t> mixed(mic.size());
    for (size_t i = 0; i < mic.size(); ++i)
        mixed[i] = static_cast<int16_t>(mic[i] + output[i]);
    const auto raw = folder / "mixed.raw";
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(mixed.data()), static_cast<std::streamsize>(mixed.size() * 2));
    const auto micSignal = sim::AudioSignal::fromPcm(bytesOf(mic));
    const auto outputSignal = sim::AudioSignal::fromPcm(bytesOf(output));

    skype_testing::CapturedLog log;
    std::vector<double> ours, lame;
    for (int round = 0; round < rounds; ++round) {
        ours.push_back(timeLoopback(micSignal, outputSignal, folder / "ours.mp3", log));
        lame.push_back(timeLame(raw, folder / "lame.mp3"));
    }
    const double oursSeconds = medianSeconds(ours);
    const double lameSeconds = medianSeconds(lame);
    std::printf("recording end to end over loopback, %d s of two-channel audio: %.3f s, %.0fx real time\n",
                seconds, oursSeconds, seconds / oursSeconds);
    std::printf("lame command line, same audio pre-mixed:                   %.3f s, %.0fx real time\n",
                lameSeconds, seconds / lameSeconds);
    std::printf("throughput ratio (ours / lame): %.2f (goal >= 0.95; real time goal >= 300x)\n",
                lameSeconds / oursSeconds);
    return 0;
}
