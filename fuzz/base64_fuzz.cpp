#include "runtime/base64.h"
#include "runtime/pruntime_error.h"

#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Any text decodes or is refused; whatever decodes encodes back to text that decodes to the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string bytes;
    try {
        bytes = runtime::base64Decode(text);
    } catch (const runtime::pruntime_error&) {
        return 0;
    }
    fuzzing::require(runtime::base64Decode(runtime::base64Encode(bytes)) == bytes);
    return 0;
}
