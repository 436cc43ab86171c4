#include "recording/RecordingName.h"

#include "fuzz/fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// Names found in the call folder are parsed; a partner of any name gives a file inside the folder whose
// name parses back as the first file of a recording started at that second.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // In UTC every local time names exactly one second.
    static const bool setUp = (fuzzing::silenceLog(), ::setenv("TZ", "UTC", 1), true);
    (void)setUp;
    FuzzedDataProvider input(data, size);
    const std::string other = input.ConsumeRandomLengthString(64);
    const runtime::time start(input.ConsumeIntegralInRange<int64_t>(1, 253402300799), 0);
    const std::string name = input.ConsumeRemainingBytesAsString();

    if (const auto parsed = recording::parseRecordingName(name); parsed && parsed->part)
        fuzzing::require(*parsed->part >= 0 && *parsed->part <= 99);
    (void)recording::recordingNameLess(name, other);

    if (name.find('\0') != std::string::npos)
        return 0;
    const std::filesystem::path folder = "/calls";
    const auto file = recording::recordingFileName(folder, start, name);
    fuzzing::require(file.parent_path() == folder);
    const std::string fileName = file.filename().string();
    const auto parsed = recording::parseRecordingName(fileName.substr(0, fileName.size() - 4));
    fuzzing::require(parsed && !parsed->part && parsed->start == start);
    return 0;
}
