#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace mailbox {

// A MIME message built through GMime: an HTML text, optionally followed by file attachments, with the
// headers set on it. Move-only; the GMime objects live exactly as long as this.
class MimeMessage {
public:
    MimeMessage();
    ~MimeMessage();
    MimeMessage(MimeMessage&&) noexcept;
    MimeMessage& operator=(MimeMessage&&) noexcept;
    MimeMessage(const MimeMessage&) = delete;
    MimeMessage& operator=(const MimeMessage&) = delete;

    void addTo(const std::string& address);
    void setSubject(const std::string& subject);
    // Stored as given; the caller supplies a value of the header's own syntax.
    void setHeader(const std::string& name, const std::string& value);
    void setHtml(const std::string& html);
    // Throws pruntime_error when the file cannot be read.
    void attach(const std::filesystem::path& file, std::string_view contentType);

    // The whole message, lines ended by CR LF.
    [[nodiscard]] std::string text() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace mailbox
