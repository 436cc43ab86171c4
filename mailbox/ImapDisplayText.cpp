#include "mailbox/ImapDisplayText.h"

#include "runtime/xml_reader.h"

#include <array>
#include <string_view>
#include <utility>

namespace mailbox {
namespace {

// The report escapes its texts; only a response in CDATA, as older reports hold it, is taken as it is.
std::string unescaped(std::string_view text) {
    static const std::array<std::pair<std::string_view, char>, 5> entities = {
        {{"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}}};
    std::string plain;
    for (size_t at = 0; at < text.size();) {
        bool replaced = false;
        for (const auto& [entity, character] : entities) {
            if (text.substr(at).starts_with(entity)) {
                plain += character;
                at += entity.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            plain += text[at++];
    }
    return plain;
}

std::string errorLines(std::string_view report) {
    std::string lines;
    while (const auto element = runtime::findElement(report, "error")) {
        lines += unescaped(element->content) + "\n";
        report.remove_prefix(report.find("</error>") + std::string_view("</error>").size());
    }
    return lines;
}

// An older report's response in CDATA, split over several sections when it held "]]>", is joined again.
std::string withoutCdata(std::string_view content) {
    constexpr std::string_view open = "<![CDATA[";
    constexpr std::string_view close = "]]>";
    std::string joined;
    while (!content.empty()) {
        if (!content.starts_with(open)) {
            joined.append(unescaped(content));
            break;
        }
        content.remove_prefix(open.size());
        const size_t end = content.find(close);
        joined.append(content.substr(0, end));
        content = end == content.npos ? std::string_view() : content.substr(end + close.size());
    }
    return joined;
}

std::string responseOf(std::string_view report) {
    auto element = runtime::findElement(report, "rawResponse");
    if (!element)
        element = runtime::findElement(report, "ImapResponse");
    return element ? withoutCdata(element->content) : std::string();
}

} // namespace

std::string imapDisplayText(const std::string& text) {
    std::string display = errorLines(text) + responseOf(text);
    return display.empty() ? text : display;
}

} // namespace mailbox
