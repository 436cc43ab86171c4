#include "mailbox/MailHtml.h"

#include "runtime/product.h"
#include "runtime/pruntime_error.h"
#include "runtime/text_codecs.h"

namespace mailbox {

namespace {

// Plain text shown as HTML: markup characters escaped, line feeds kept as line breaks.
std::string htmlLines(std::string_view text) {
    return runtime::replaceAll(runtime::xmlEscape(text), "\n", "<br>");
}

bool isInside(const runtime::time& time, const std::optional<TimeWindow>& window) {
    return !window || (time >= window->start && time <= window->end);
}

std::string messageRow(const core::Message& message, const core::Participants& participants) {
    const bool received = message.direction == core::MessageDirection::Received;
    const std::string& author =
        message.author.displayName().empty() ? message.author.identifier() : message.author.displayName();
    const std::string& name = received ? author : participants.ownUser().shownName();
    return runtime::formatText(
        "<tr><td valign=\"top\" align=\"right\" nowrap><font color=\"gray\" "
        "size=\"-1\">%s&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</font></td><td valign=\"top\" "
        "align=\"left\"><b><font color=\"%s\" size=\"-1\">%s:&nbsp;</font></b><font "
        "size=\"-1\">%s</font></td></tr>\n",
        message.time.format("%H:%M:%S").c_str(), received ? "blue" : "red", runtime::xmlEscape(name).c_str(),
        htmlLines(message.text).c_str());
}

std::string footer(const char* colour, const char* verb) {
    return runtime::formatText("<br><b><font size=\"-2\"><span style=\"background-color:%s;font-family:Comic "
                               "Sans MS\">%s&nbsp;<a href=\"%s\">%s</a></span></font></b>",
                               colour, verb, runtime::product::webAddress, runtime::product::name);
}

} // namespace

std::string participantsTable(const core::Participants& participants, std::string_view durationText,
                              std::string_view typeText) {
    std::string html = "<table bgcolor=#7fd6f7 width=100% cellpadding=5><tr><td><font size=\"-1\"><b>"
                       "Participants: <font color=\"red\" size=\"-1\">" +
                       runtime::xmlEscape(participants.ownUser().shownName()) + "</font>";
    for (const core::Participant& other : participants.others())
        html += "<font size=\"-1\">, </font><font color=\"blue\" size=\"-1\">" +
                runtime::xmlEscape(other.shownName()) + "</font>";
    html += "</b></font><br><font size=\"-1\"><b>Duration: " + std::string(durationText) + "</b></font>";
    if (!typeText.empty())
        html += "<br><font size=\"-1\"><b>Type: " + std::string(typeText) + "</b></font>";
    return html + "</td></tr></table><br>";
}

std::string notesBlock(std::string_view notes) {
    return "<table bgcolor=#faf8cc width=100% cellpadding=5><tr><td><font size=\"-1\"><b>Call "
           "notes:</b></font><br><b><font color=\"blue\" size=\"-1\">" +
           htmlLines(notes) + "</font></b></td></tr></table><br>";
}

std::string transcriptBlock(std::string_view transcript) {
    return "<table width=100% cellpadding=5><tr><td><font size=\"-1\"><b>Transcript:</b><br>" +
           htmlLines(transcript) + "</font></td></tr></table><br>";
}

std::string messagesTable(const core::MessageList& messages, const core::Participants& participants,
                          const std::optional<TimeWindow>& window) {
    std::string html = "<table>";
    for (const core::MessagePtr& message : messages)
        if (isInside(message->time, window))
            html += messageRow(*message, participants);
    return html + "</table>";
}

std::string savedByFooter() {
    return footer("#ffc304", "Saved by");
}

std::string recordedByFooter() {
    return footer("#fad163", "Recorded by");
}

} // namespace mailbox
