#include "mailbox/ImapDisplayText.h"
#include "mailbox/ImapErrorReport.h"

#include "fuzz/fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Any stored failure text is shown; a report the client wrote shows exactly its errors and the server's
// response, whatever the server sent.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    if (input.ConsumeBool()) {
        (void)mailbox::imapDisplayText(input.ConsumeRemainingBytesAsString());
        return 0;
    }
    std::vector<std::string> errors(input.ConsumeIntegralInRange<size_t>(0, 3));
    std::string expected;
    for (auto& error : errors) {
        error = input.ConsumeRandomLengthString(64);
        expected += error + "\n";
    }
    const std::string response = input.ConsumeRemainingBytesAsString();
    expected += response;
    const std::string report = mailbox::imapErrorReport(errors, response);
    fuzzing::require(mailbox::imapDisplayText(report) == (expected.empty() ? report : expected));
    return 0;
}
