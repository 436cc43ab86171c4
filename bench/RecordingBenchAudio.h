#pragma once

// What the recording benchmarks share: two minutes of two voice-like channels, the same audio pre-mixed
// for the lame command line, and the comparison they print.
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <vector>

namespace recording_bench {

constexpr int sampleRate = 16000;
constexpr int seconds = 120;
constexpr int rounds = 5;

using clock_type = std::chrono::steady_clock;

inline std::vector<int16_t> voice(double frequency, unsigned seed) {
    std::mt19937 noise(seed);
    std::normal_distribution<double> hiss(0.0, 300.0);
    std::vector<int16_t> samples(static_cast<size_t>(sampleRate) * seconds);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(
            6000 * std::sin(2 * M_PI * frequency * static_cast<double>(i) / sampleRate) + hiss(noise));
    return samples;
}

inline double secondsSince(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

inline double medianSeconds(std::vector<double> runs) {
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

// The two channels, and their sum as raw PCM in a file for lame.
struct Audio {
    explicit Audio(const testing_support::temp_dir& folder) : raw(folder / "mixed.raw") {
        std::vector<int16_t> mixed(mic.size());
        for (size_t i = 0; i < mic.size(); ++i)
            mixed[i] = static_cast<int16_t>(mic[i] + output[i]);
        std::ofstream(raw, std::ios::binary)
            .write(reinterpret_cast<const char*>(mixed.data()),
                   static_cast<std::streamsize>(mixed.size() * 2));
    }

    const std::vector<int16_t> mic = voice(440, 1);
    const std::vector<int16_t> output = voice(660, 2);
    const std::filesystem::path raw;
};

inline double timeLame(const std::filesystem::path& raw, const std::filesystem::path& file) {
    const auto start = clock_type::now();
    const auto result = testing_support::runProcess({"lame", "--silent", "-r", "-s", "16", "--bitwidth", "16",
                                                     "--signed", "--little-endian", "-m", "m", "-b", "32",
                                                     "-q", "5", raw.string(), file.string()});
    if (result.exitCode != 0)
        throw std::runtime_error("lame failed");
    return secondsSince(start);
}

// Runs ours and lame alternately and prints the medians against the goals.
inline void compareWithLame(const char* label, const testing_support::temp_dir& folder, const Audio& audio,
                            const std::function<double(const std::filesystem::path&)>& timeOurs) {
    std::vector<double> ours, lame;
    for (int round = 0; round < rounds; ++round) {
        ours.push_back(timeOurs(folder / "ours.mp3"));
        lame.push_back(timeLame(audio.raw, folder / "lame.mp3"));
    }
    const double oursSeconds = medianSeconds(ours);
    const double lameSeconds = medianSeconds(lame);
    std::printf("%s, %d s of two-channel audio: %.3f s, %.0fx real time\n", label, seconds, oursSeconds,
                seconds / oursSeconds);
    std::printf("lame command line, same audio pre-mixed: %.3f s, %.0fx real time\n", lameSeconds,
                seconds / lameSeconds);
    std::printf("throughput ratio (ours / lame): %.2f (goal >= 0.95; real time goal >= 300x)\n",
                lameSeconds / oursSeconds);
}

} // namespace recording_bench
