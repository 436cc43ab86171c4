#include "mailbox/MessageIdField.h"

#include <algorithm>
#include <strings.h>

namespace mailbox {
namespace {

constexpr std::string_view messageIdField = "Message-Id:";

std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == text.npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

} // namespace

std::optional<std::string> messageIdOf(std::string_view headers) {
    size_t line = 0;
    while (line < headers.size()) {
        const size_t end = std::min(headers.find("\r\n", line), headers.size());
        const std::string_view text = headers.substr(line, end - line);
        line = end + 2;
        if (text.size() < messageIdField.size() ||
            strncasecmp(text.data(), messageIdField.data(), messageIdField.size()) != 0)
            continue;
        std::string value(trimmed(text.substr(messageIdField.size())));
        while (line < headers.size() && (headers[line] == ' ' || headers[line] == '\t')) {
            const size_t next = std::min(headers.find("\r\n", line), headers.size());
            value += std::string(trimmed(headers.substr(line, next - line)));
            line = next + 2;
        }
        return value;
    }
    return std::nullopt;
}

} // namespace mailbox
