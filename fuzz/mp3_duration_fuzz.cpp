#include "recording/mp3_duration.h"

#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <fstream>

// A recording file of any content is measured or refused with -1.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (fuzzing::silenceLog(), true);
    (void)quiet;
    const auto file = fuzzing::scratchFolder() / "recording.mp3";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const int32_t seconds = recording::mp3_duration(file);
    // The lowest bit rate gives the longest length: one second per kilobyte.
    fuzzing::require(seconds >= -1 && seconds <= static_cast<int64_t>(size / 1000));
    return 0;
}
