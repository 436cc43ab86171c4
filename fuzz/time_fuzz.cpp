#include "fuzz/fuzz_support.h"
#include "runtime/pruntime_error.h"
#include "runtime/time.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// A parsed time is one the program can show in every form it uses.
void show(const runtime::time& value) {
    (void)value.year();
    (void)value.utcOffset();
    for (const auto pattern :
         {runtime::time::standardForm, runtime::time::clockForm, runtime::time::fileNameForm})
        (void)value.format(pattern);
}

} // namespace

// The forms times are read in: stored bookmarks, file names, the clock, the messenger's UNIX seconds and
// automation dates.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool setUp = (fuzzing::silenceLog(), ::setenv("TZ", "Europe/Berlin", 1), true);
    (void)setUp;
    FuzzedDataProvider input(data, size);
    const auto form = input.ConsumeIntegralInRange<int>(0, 4);
    try {
        switch (form) {
        case 0:
            show(runtime::time::parse(input.ConsumeRemainingBytesAsString()));
            break;
        case 1:
            show(runtime::time::parse(input.ConsumeRemainingBytesAsString(), runtime::time::fileNameForm));
            break;
        case 2:
            show(runtime::time::parse(input.ConsumeRemainingBytesAsString(), runtime::time::clockForm));
            break;
        case 3:
            show(runtime::time::fromComDate(
                runtime::time::comDateFromUnixText(input.ConsumeRemainingBytesAsString())));
            break;
        default:
            show(runtime::time::fromComDate(input.ConsumeFloatingPoint<double>()));
            break;
        }
    } catch (const runtime::pruntime_error&) {
    }
    return 0;
}
