// Resident memory of a three-hour call recorded at full speed, sampled every half hour of audio: it must
// stay flat in the call's length, also while one channel stalls.
#include "recording/Mixer.h"

#include "tests/support/temp_dir.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int sampleRate = 16000;
constexpr int pieceSamples = 800; // one 1600-byte read

long residentKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(line.find(':') + 1));
    return -1;
}

} // namespace

int main() {
    testing_support::temp_dir folder;
    std::vector<int16_t> piece(pieceSamples);
    for (int i = 0; i < pieceSamples; ++i)
        piece[static_cast<size_t>(i)] =
            static_cast<int16_t>(5000 * std::sin(2 * M_PI * 440 * i / sampleRate));
    const auto* bytes = reinterpret_cast<const uint8_t*>(piece.data());

    recording::Mixer mixer;
    mixer.start(folder / "call.mp3", 1, 20971519);
    const long piecesPerHalfHour = 1800L * sampleRate / pieceSamples;
    std::printf("audio   VmRSS(kB)  VmHWM(kB)\n");
    for (int halfHour = 1; halfHour <= 6; ++halfHour) {
        // The output channel stalls for the fourth half hour; the microphone keeps delivering.
        const bool outputStalls = halfHour == 4;
        for (long i = 0; i < piecesPerHalfHour; ++i) {
            mixer.mix(0, bytes, pieceSamples * 2);
            if (!outputStalls)
                mixer.mix(1, bytes, pieceSamples * 2);
        }
        std::printf("%4.1f h  %9ld  %9ld%s\n", halfHour / 2.0, residentKilobytes("VmRSS"),
                    residentKilobytes("VmHWM"), outputStalls ? "  (output channel stalled)" : "");
    }
    mixer.stop();
    std::printf("files written: %zu (goal: peak resident <= 16 MB, flat in the call's length)\n",
                mixer.files().size());
    return 0;
}
