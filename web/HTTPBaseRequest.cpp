#include "web/HTTPBaseRequest.h"

#include <strings.h>

namespace web {
namespace {

constexpr const char* acceptLine = "Accept: */*";

bool namesAccept(const Internet::HTTPBaseRequest::header& entry) {
    const std::string name = entry.name.empty() ? entry.value.substr(0, entry.value.find(':')) : entry.name;
    return ::strcasecmp(name.c_str(), "Accept") == 0;
}

std::string lineOf(const Internet::HTTPBaseRequest::header& entry) {
    std::string line = entry.name.empty() ? entry.value : entry.name + ": " + entry.value;
    while (line.ends_with('\n') || line.ends_with('\r'))
        line.pop_back();
    return line;
}

} // namespace

std::vector<std::string> Internet::HTTPBaseRequest::headerLines() const {
    std::vector<std::string> lines;
    bool accept = false;
    for (const header& entry : headers_) {
        if (namesAccept(entry)) {
            if (!accept)
                lines.emplace_back(acceptLine);
            accept = true;
        } else {
            lines.push_back(lineOf(entry));
        }
    }
    if (!accept)
        lines.emplace_back(acceptLine);
    return lines;
}

} // namespace web
