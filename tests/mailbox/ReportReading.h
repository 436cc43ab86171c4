#pragma once

#include "runtime/xml_reader.h"

#include <string>
#include <string_view>
#include <vector>

namespace mailbox_testing {

// Reads the IMAP client's error report the way its users do, with the runtime's minimal XML reader.
inline std::vector<std::string> reportedErrors(std::string_view report) {
    std::vector<std::string> errors;
    while (const auto element = runtime::findElement(report, "error")) {
        errors.push_back(element->content);
        report.remove_prefix(report.find("</error>") + 8);
    }
    return errors;
}

// The raw response with the CDATA sections joined again.
inline std::string reportedResponse(std::string_view report) {
    const auto element = runtime::findElement(report, "rawResponse");
    if (!element)
        return {};
    std::string joined;
    std::string_view rest = element->content;
    while (rest.starts_with("<![CDATA[")) {
        rest.remove_prefix(9);
        const size_t end = rest.find("]]>");
        joined.append(rest.substr(0, end));
        rest.remove_prefix(end + 3);
    }
    return joined;
}

} // namespace mailbox_testing
