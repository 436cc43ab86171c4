#include "mailbox/ImapErrorReport.h"

#include "runtime/text_codecs.h"

namespace mailbox {
namespace {

// A CDATA section cannot hold "]]>", so the text is split there into two sections.
std::string cdata(std::string_view text) {
    std::string section = "<![CDATA[";
    for (size_t at = 0;;) {
        const size_t end = text.find("]]>", at);
        if (end == std::string_view::npos) {
            section.append(text.substr(at));
            break;
        }
        section.append(text.substr(at, end - at)).append("]]]]><![CDATA[>");
        at = end + 3;
    }
    return section + "]]>";
}

} // namespace

std::string imapErrorReport(const std::vector<std::string>& errors, std::string_view rawResponse) {
    std::string report = "<imapError>";
    for (const std::string& error : errors)
        report += "<error>" + runtime::xmlEscape(error) + "</error>";
    report += "<rawResponse>" + cdata(rawResponse) + "</rawResponse></imapError>";
    return report;
}

} // namespace mailbox
