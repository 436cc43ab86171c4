#pragma once

// What the recording benchmarks share: two minutes of two voice-like channels, the same audio pre-mixed
// for the peers, the two peers (the lame command line and libmp3lame's own API) and the comparison.
#include "bench/BenchReport.h"

#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

#include <lame/lame.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace recording_bench {

constexpr int sampleRate = 16000;
constexpr int seconds = 120;
constexpr int rounds = 9;
// The receivers' read size in samples, which is also how the peers hand the audio to LAME.
constexpr size_t pieceSamples = 800;
// Our encoder's settings at recording quality 1.
constexpr int bitRateKbps = 32;
constexpr int lameQuality = 5;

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

inline std::vector<int16_t> sum(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    std::vector<int16_t> mixed(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        mixed[i] = static_cast<int16_t>(a[i] + b[i]);
    return mixed;
}

inline double secondsSince(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// The two channels, and their sum in memory and as raw PCM in a file.
struct Audio {
    explicit Audio(const testing_support::temp_dir& folder) : raw(folder / "mixed.raw") {
        std::ofstream(raw, std::ios::binary)
            .write(reinterpret_cast<const char*>(mixed.data()),
                   static_cast<std::streamsize>(mixed.size() * 2));
    }

    const std::vector<int16_t> mic = voice(440, 1);
    const std::vector<int16_t> output = voice(660, 2);
    const std::vector<int16_t> mixed = sum(mic, output);
    const std::filesystem::path raw;
};

inline double timeLame(const std::filesystem::path& raw, const std::filesystem::path& file) {
    const auto start = clock_type::now();
    const auto result = testing_support::runProcess(
        {"lame", "--silent", "-r", "-s", "16", "--bitwidth", "16", "--signed", "--little-endian", "-m", "m",
         "-b", std::to_string(bitRateKbps), "-q", std::to_string(lameQuality), raw.string(), file.string()});
    if (result.exitCode != 0)
        throw std::runtime_error("lame failed");
    return secondsSince(start);
}

// The physical limit of the path: libmp3lame's API with our encoder's settings, the pre-mixed PCM from
// memory into a file, nothing else.
inline double timeLameApi(const std::vector<int16_t>& mixed, const std::filesystem::path& file) {
    const auto start = clock_type::now();
    const std::unique_ptr<lame_global_flags, decltype(&lame_close)> lame(lame_init(), &lame_close);
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> out(std::fopen(file.c_str(), "wb"),
                                                                 &std::fclose);
    if (!lame || !out || lame_set_num_channels(lame.get(), 1) < 0 ||
        lame_set_in_samplerate(lame.get(), sampleRate) < 0 ||
        lame_set_out_samplerate(lame.get(), sampleRate) < 0 || lame_set_brate(lame.get(), bitRateKbps) < 0 ||
        lame_set_quality(lame.get(), lameQuality) < 0 || lame_init_params(lame.get()) < 0)
        throw std::runtime_error("cannot set up libmp3lame");
    std::vector<unsigned char> mp3(pieceSamples * 5 / 4 + 7200);
    const auto write = [&](int length) {
        if (length < 0 ||
            std::fwrite(mp3.data(), 1, static_cast<size_t>(length), out.get()) != static_cast<size_t>(length))
            throw std::runtime_error("libmp3lame failed");
    };
    for (size_t at = 0; at < mixed.size(); at += pieceSamples) {
        const int count = static_cast<int>(std::min(pieceSamples, mixed.size() - at));
        write(lame_encode_buffer(lame.get(), &mixed[at], &mixed[at], count, mp3.data(),
                                 static_cast<int>(mp3.size())));
    }
    write(lame_encode_flush(lame.get(), mp3.data(), static_cast<int>(mp3.size())));
    return secondsSince(start);
}

// Ours, the command line and the API take turns, each round started by the next of them; ours is reported
// against both as times real time.
inline void compareWithLame(const std::string& label, const testing_support::temp_dir& folder,
                            const Audio& audio, bench::Goal apiGoal,
                            const std::function<double(const std::filesystem::path&)>& timeOurs) {
    bench::Measure commandLine(label + " against the lame command line", "lame", "x real time",
                               {bench::Better::Higher, 1.1});
    bench::Measure api(label + " against libmp3lame's API", "libmp3lame", "x real time", apiGoal);
    const std::array<std::function<double()>, 3> contenders = {
        [&] { return timeOurs(folder / "ours.mp3"); },
        [&] { return timeLame(audio.raw, folder / "lame.mp3"); },
        [&] { return timeLameApi(audio.mixed, folder / "api.mp3"); },
    };
    for (size_t round = 0; round < rounds; ++round) {
        std::array<double, 3> speed{};
        for (size_t turn = 0; turn < contenders.size(); ++turn) {
            const size_t which = (round + turn) % contenders.size();
            speed[which] = seconds / contenders[which]();
        }
        commandLine.add(speed[0], speed[1]);
        api.add(speed[0], speed[2]);
    }
    commandLine.report();
    api.report();
}

} // namespace recording_bench
