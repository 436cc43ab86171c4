#include "mailbox/RecordingMail.h"

#include "core/DurationText.h"
#include "mailbox/MailHtml.h"
#include "mailbox/MimeMessage.h"
#include "runtime/charset.h"
#include "runtime/pruntime_error.h"

namespace mailbox {

namespace {

std::string senderText(const core::Participants& participants, const ContactAddress& contactAddress) {
    if (participants.others().empty())
        return "Unknown";
    return mailAddress(participants.others().front(), contactAddress);
}

std::string baseSubject(const core::CallRecord& call) {
    std::string subject = call.participants.others().size() >= 2 ? "Skype group call" : "Skype call";
    if (call.durationSeconds > 0)
        subject += " (" + call.durationText() + ")";
    return subject;
}

} // namespace

RecordingMail::RecordingMail(const core::CallRecord& call, std::string ownerAddress,
                             ContactAddress contactAddress)
    : call_(call), ownerAddress_(headerValue(ownerAddress)),
      fromText_(senderText(call.participants, contactAddress)), baseSubject_(baseSubject(call)),
      notes_(runtime::toUtf8(call.notes)) {}

std::vector<RecordingFile> RecordingMail::files(const MeasureDuration& measure) const {
    std::vector<RecordingFile> files;
    runtime::time start = call_.startTime;
    for (size_t i = 0; i < call_.recordingFiles.size(); ++i) {
        const std::filesystem::path& path = call_.recordingFiles[i];
        if (path.empty())
            continue;
        const int32_t measured = measure(path);
        const int32_t shown = measured < 1 ? call_.durationSeconds : measured;
        files.push_back({i, path, start, measured, shown});
        start = start.add(runtime::time_span(shown, 0));
    }
    return files;
}

std::string RecordingMail::messageId(const RecordingFile& file) const {
    return mailbox::messageId(static_cast<uint32_t>(file.start.seconds()),
                              static_cast<uint32_t>(file.measuredSeconds),
                              static_cast<uint32_t>(call_.callId));
}

std::string RecordingMail::subject(const RecordingFile& file) const {
    const size_t count = call_.recordingFiles.size();
    if (count < 2)
        return baseSubject_;
    return baseSubject_ + runtime::formatText("(Part %zu of %zu)", file.index + 1, count);
}

std::string RecordingMail::typeText() const {
    switch (call_.direction) {
    case core::CallDirection::Incoming:
        return "Incoming";
    case core::CallDirection::Outgoing:
        return "Outgoing";
    default:
        return {};
    }
}

std::string RecordingMail::html(const RecordingFile& file) const {
    std::string html = participantsTable(
        call_.participants, core::durationText(runtime::time_span(file.shownSeconds, 0)), typeText());
    if (!notes_.empty())
        html += notesBlock(notes_);
    if (file.index < call_.transcripts.size() && !call_.transcripts[file.index].empty())
        html += transcriptBlock(call_.transcripts[file.index]);
    if (call_.chat) {
        const TimeWindow window{file.start, file.start.add(runtime::time_span(file.shownSeconds, 0))};
        html += messagesTable(call_.chat->copyMessages(), call_.chat->copyParticipants(), window);
    }
    return html + recordedByFooter();
}

std::string RecordingMail::mimeText(const RecordingFile& file) const {
    MimeMessage mail;
    mail.addTo(ownerAddress_);
    mail.setSubject(subject(file));
    mail.setHeader("Date", mailDate(call_.startTime));
    mail.setHeader("Message-Id", messageId(file));
    mail.setHtml(html(file));
    mail.attach(file.path, "audio/mpeg");
    return "From: " + fromText_ + "\r\n" + mail.text();
}

} // namespace mailbox
