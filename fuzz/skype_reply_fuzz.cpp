#include "skype/CSkypeListRequest.h"
#include "skype/CSkypeStringRequest.h"
#include "skype/MenuClick.h"

#include "fuzz/fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

// A line from the client read the ways the request handler reads it: as the answer to a string or a list
// request (the reply prefix is the first short string of the input), and as a menu click.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string prefix = input.ConsumeRandomLengthString(40);
    const char* separators = input.ConsumeBool() ? " ," : ",";
    const std::string line = input.ConsumeRemainingBytesAsString();

    skype::CSkypeStringRequest single("GET CHATS", skype::RequestMode::Raw, prefix);
    if (single.parse(line))
        fuzzing::require(single.value().size() <= line.size());

    skype::CSkypeListRequest list("GET CHATS", skype::RequestMode::Raw, separators, prefix);
    if (list.parse(line))
        for (const auto& item : list.items())
            fuzzing::require(!item.empty() && item.size() <= line.size());

    if (const auto click = skype::MenuClick::parse(line))
        for (const auto& user : click->users)
            fuzzing::require(!user.empty());
    return 0;
}
