#pragma once

#include "runtime/xml_reader.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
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

// The text with the five predefined XML entities decoded, in one pass.
inline std::string decodedEntities(std::string_view text) {
    static const std::array<std::pair<std::string_view, char>, 5> entities = {
        {{"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}}};
    std::string plain;
    while (!text.empty()) {
        const auto entity = std::find_if(entities.begin(), entities.end(), [&](const auto& candidate) {
            return text.starts_with(candidate.first);
        });
        plain += entity == entities.end() ? text.front() : entity->second;
        text.remove_prefix(entity == entities.end() ? 1 : entity->first.size());
    }
    return plain;
}

// The raw response, decoded.
inline std::string reportedResponse(std::string_view report) {
    const auto element = runtime::findElement(report, "rawResponse");
    return element ? decodedEntities(element->content) : std::string();
}

} // namespace mailbox_testing
