// Peak resident memory of a three-hour call recorded at full speed: it must stay small and flat in the
// call's length, also after one channel stalled. The peer is the same call's peak after its first half
// hour; each round records in a fresh process, since the peak only ever grows.
#include "bench/BenchReport.h"
#include "bench/QuietLog.h"
#include "recording/Mixer.h"

#include "tests/support/temp_dir.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int sampleRate = 16000;
constexpr int pieceSamples = 800; // one 1600-byte read
constexpr int halfHours = 6;
constexpr int rounds = 5;
constexpr double megabyte = 1024;

double peakResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(line.find(':') + 1));
    throw std::runtime_error("no VmHWM in /proc/self/status");
}

// The peaks after the first half hour and at the end of the call, in kB. The output channel stalls for the
// second quarter of an hour, so that the first peak already holds the longest queue a stall leaves.
std::array<double, 2> recordCall() {
    testing_support::temp_dir folder;
    std::vector<int16_t> piece(pieceSamples);
    for (int i = 0; i < pieceSamples; ++i)
        piece[static_cast<size_t>(i)] =
            static_cast<int16_t>(5000 * std::sin(2 * M_PI * 440 * i / sampleRate));
    const auto* bytes = reinterpret_cast<const uint8_t*>(piece.data());

    recording::Mixer mixer;
    mixer.start(folder / "call.mp3", 1, 20971519);
    const long piecesPerHalfHour = 1800L * sampleRate / pieceSamples;
    std::array<double, 2> peaks{};
    for (long i = 0; i < halfHours * piecesPerHalfHour; ++i) {
        mixer.mix(0, bytes, pieceSamples * 2);
        if (i < piecesPerHalfHour / 2 || i >= piecesPerHalfHour)
            mixer.mix(1, bytes, pieceSamples * 2);
        if (i == piecesPerHalfHour - 1)
            peaks[0] = peakResidentKilobytes();
    }
    mixer.stop();
    peaks[1] = peakResidentKilobytes();
    return peaks;
}

// One call in a child process, whose peaks come back through a pipe.
std::array<double, 2> recordCallInChild() {
    std::array<int, 2> pipe{};
    if (::pipe(pipe.data()) != 0)
        throw std::runtime_error("no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        int status = 1;
        try {
            const auto peaks = recordCall();
            status = ::write(pipe[1], peaks.data(), sizeof peaks) == sizeof peaks ? 0 : 1;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "recording_memory_bench: %s\n", error.what());
        }
        ::_exit(status);
    }
    ::close(pipe[1]);
    std::array<double, 2> peaks{};
    const bool complete = ::read(pipe[0], peaks.data(), sizeof peaks) == sizeof peaks;
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the recording process failed");
    return peaks;
}

} // namespace

int main() {
    try {
        // At full speed the stalled channel's queue is resynchronised piece by piece, each with a warning.
        bench::quietLog(runtime::log_level::error);
        bench::Measure memory("peak resident memory of a 3-hour call", "after 0.5 h", "MB",
                              {bench::Better::Lower, 1.05, 8.0});
        for (int round = 0; round < rounds; ++round) {
            const auto [halfHour, wholeCall] = recordCallInChild();
            memory.add(wholeCall / megabyte, halfHour / megabyte);
        }
        memory.report();
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "recording_memory_bench: %s\n", error.what());
        return 2;
    }
}
