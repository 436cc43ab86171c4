// Throughput of the recording path: two 16 kHz channels through Mixer and Encoder, against the lame
// command-line encoder on the same pre-mixed PCM, in the same run.
#include "recording/Mixer.h"

#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <vector>

namespace {

constexpr int sampleRate = 16000;
constexpr int seconds = 120;
constexpr int rounds = 5;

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

double medianSeconds(std::vector<double> runs) {
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

double timeMixerAndEncoder(const std::vector<int16_t>& mic, const std::vector<int16_t>& output,
                           const std::filesystem::path& file) {
    const auto start = clock_type::now();
    recording::Mixer mixer;
    mixer.start(file, 1, 0);
    const auto* micBytes = reinterpret_cast<const uint8_t*>(mic.data());
    const auto* outputBytes = reinterpret_cast<const uint8_t*>(output.data());
    const size_t total = mic.size() * 2;
    for (size_t at = 0; at < total; at += 1600) {
        const size_t count = std::min<size_t>(1600, total - at);
        mixer.mix(0, micBytes + at, count);
        mixer.mix(1, outputBytes + at, count);
    }
    mixer.stop();
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

double timeLame(const std::filesystem::path& raw, const std::filesystem::path& file) {
    const auto start = clock_type::now();
    const auto result = testing_support::runProcess({"lame", "--silent", "-r", "-s", "16", "--bitwidth", "16",
                                                     "--signed", "--little-endian", "-m", "m", "-b", "32",
                                                     "-q", "5", raw.string(), file.string()});
    if (result.exitCode != 0)
        std::fprintf(stderr, "lame failed with %d\n", result.exitCode);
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

    std::vector<double> ours, lame;
    for (int round = 0; round < rounds; ++round) {
        ours.push_back(timeMixerAndEncoder(mic, output, folder / "ours.mp3"));
        lame.push_back(timeLame(raw, folder / "lame.mp3"));
    }
    const double oursSeconds = medianSeconds(ours);
    const double lameSeconds = medianSeconds(lame);
    std::printf("recording path (Mixer + Encoder), %d s of two-channel audio: %.3f s, %.0fx real time\n",
                seconds, oursSeconds, seconds / oursSeconds);
    std::printf("lame command line, same audio pre-mixed:            %.3f s, %.0fx real time\n", lameSeconds,
                seconds / lameSeconds);
    std::printf("throughput ratio (ours / lame): %.2f (goal >= 0.95; real time goal >= 300x)\n",
                lameSeconds / oursSeconds);
    return 0;
}
