#include "runtime/xml_reader.h"

#include "fuzz/fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Server texts of any shape; the names and markers looked for are the first short strings of the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string name = input.ConsumeRandomLengthString(32);
    const std::string end = input.ConsumeRandomLengthString(32);
    const auto blanks = input.ConsumeIntegral<uint8_t>();
    const std::string text = input.ConsumeRemainingBytesAsString();

    if (const auto element = runtime::findElement(text, name))
        fuzzing::require(element->content.size() <= text.size());
    fuzzing::require(runtime::textBetween(text, name, end).size() <= text.size());
    fuzzing::require(runtime::afterSpaces(text, blanks).size() <= text.size());
    return 0;
}
