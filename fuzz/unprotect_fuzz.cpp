#include "runtime/protection.h"
#include "runtime/pruntime_error.h"

#include "fuzz/fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

// A stored password or token as the settings file may hold it, under any key.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const runtime::protection_key key(input.ConsumeBytesAsString(runtime::protection_key::size));
    const std::string text = input.ConsumeRemainingBytesAsString();
    std::string plain;
    try {
        plain = runtime::unprotect(text, key);
    } catch (const runtime::pruntime_error&) {
        return 0;
    }
    fuzzing::require(plain.find('\0') == std::string::npos);
    fuzzing::require(runtime::unprotect(runtime::protect(plain, key), key) == plain);
    return 0;
}
