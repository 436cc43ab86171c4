#include "mailbox/ImapErrorReport.h"

#include "runtime/text_codecs.h"

namespace mailbox {

std::string imapErrorReport(const std::vector<std::string>& errors, std::string_view rawResponse) {
    // The server's text is escaped like ours: its readers search for tags and would take a tag in it,
    // even inside CDATA, as part of the report.
    std::string report = "<imapError>";
    for (const std::string& error : errors)
        report += "<error>" + runtime::xmlEscape(error) + "</error>";
    report += "<rawResponse>" + runtime::xmlEscape(rawResponse) + "</rawResponse></imapError>";
    return report;
}

} // namespace mailbox
