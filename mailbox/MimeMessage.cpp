#include "mailbox/MimeMessage.h"

#include "mailbox/GmimeHandles.h"
#include "runtime/pruntime_error.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace mailbox {

namespace {

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.is_open() || in.bad())
        throw runtime::pruntime_error(runtime::formatText("cannot read attachment: '%s'", file.c_str()));
    return bytes;
}

// Content as given, sent in Base64: GMime's own text setter would recode it to a charset of its choice.
void setContent(GMimePart* part, std::string_view bytes) {
    GObjectPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
    GObjectPtr<GMimeDataWrapper> content(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, content.get());
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
}

GObjectPtr<GMimePart> attachmentPart(const std::filesystem::path& file, std::string_view contentType) {
    const std::string type(contentType.substr(0, contentType.find('/')));
    const std::string subtype(contentType.substr(contentType.find('/') + 1));
    GObjectPtr<GMimePart> part(g_mime_part_new_with_type(type.c_str(), subtype.c_str()));
    setContent(part.get(), readFile(file));
    g_mime_part_set_filename(part.get(), file.filename().c_str());
    return part;
}

} // namespace

struct MimeMessage::Parts {
    GObjectPtr<GMimeMessage> message;
    GObjectPtr<GMimeTextPart> html;
    std::vector<GObjectPtr<GMimePart>> attachments;
};

MimeMessage::MimeMessage() : parts_(std::make_unique<Parts>()) {
    initializeGmime();
    parts_->message.reset(g_mime_message_new(FALSE));
}

MimeMessage::~MimeMessage() = default;
MimeMessage::MimeMessage(MimeMessage&&) noexcept = default;
MimeMessage& MimeMessage::operator=(MimeMessage&&) noexcept = default;

void MimeMessage::addTo(const std::string& address) {
    g_mime_message_add_mailbox(parts_->message.get(), GMIME_ADDRESS_TYPE_TO, nullptr, address.c_str());
}

void MimeMessage::setSubject(const std::string& subject) {
    g_mime_message_set_subject(parts_->message.get(), subject.c_str(), "utf-8");
}

void MimeMessage::setHeader(const std::string& name, const std::string& value) {
    g_mime_object_set_header(GMIME_OBJECT(parts_->message.get()), name.c_str(), value.c_str(), nullptr);
}

void MimeMessage::setHtml(const std::string& html) {
    parts_->html.reset(g_mime_text_part_new_with_subtype("html"));
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(parts_->html.get()), "charset", "utf-8");
    setContent(GMIME_PART(parts_->html.get()), html);
}

void MimeMessage::attach(const std::filesystem::path& file, std::string_view contentType) {
    parts_->attachments.push_back(attachmentPart(file, contentType));
}

std::string MimeMessage::text() const {
    GMimeObject* body = GMIME_OBJECT(parts_->html.get());
    GObjectPtr<GMimeMultipart> mixed;
    if (!parts_->attachments.empty()) {
        mixed.reset(g_mime_multipart_new_with_subtype("mixed"));
        if (body != nullptr)
            g_mime_multipart_add(mixed.get(), body);
        for (const GObjectPtr<GMimePart>& attachment : parts_->attachments)
            g_mime_multipart_add(mixed.get(), GMIME_OBJECT(attachment.get()));
        body = GMIME_OBJECT(mixed.get());
    }
    g_mime_message_set_mime_part(parts_->message.get(), body);
    std::unique_ptr<GMimeFormatOptions, FormatOptionsFree> options(g_mime_format_options_new());
    g_mime_format_options_set_newline_format(options.get(), GMIME_NEWLINE_FORMAT_DOS);
    const std::unique_ptr<char, GFree> text(
        g_mime_object_to_string(GMIME_OBJECT(parts_->message.get()), options.get()));
    return text ? std::string(text.get()) : std::string();
}

} // namespace mailbox
