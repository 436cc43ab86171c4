#include "mailbox/ForwardedMail.h"

#include "mailbox/GmimeHandles.h"
#include "runtime/pruntime_error.h"

#include <algorithm>
#include <memory>

namespace mailbox {
namespace {

GObjectPtr<GMimeMessage> parse(const std::string& mimeText) {
    GObjectPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(mimeText.data(), mimeText.size()));
    GObjectPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    GObjectPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
    if (!message)
        throw runtime::pruntime_error("the mail to forward cannot be read");
    return message;
}

// Users list addresses with commas or semicolons; to the address parser a semicolon would end a group.
GObjectPtr<InternetAddressList> parseAddresses(std::string addresses) {
    std::replace(addresses.begin(), addresses.end(), ';', ',');
    GObjectPtr<InternetAddressList> list(internet_address_list_parse(nullptr, addresses.c_str()));
    if (!list || internet_address_list_length(list.get()) == 0)
        throw runtime::pruntime_error("no address to forward to");
    return list;
}

void collectMailboxes(InternetAddressList* list, std::vector<std::string>& found) {
    for (int i = 0; i < internet_address_list_length(list); ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(address))
            found.emplace_back(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)));
        else if (INTERNET_ADDRESS_IS_GROUP(address))
            collectMailboxes(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), found);
    }
}

// Content kept in its transfer encoding is written back as it came, but a stored chat keeps its Base64
// body on one line, longer than SMTP allows; decoding it here makes GMime encode it afresh in short lines.
void refoldPart(GMimeObject*, GMimeObject* part, gpointer) {
    if (!GMIME_IS_PART(part))
        return;
    const GMimeContentEncoding encoding = g_mime_part_get_content_encoding(GMIME_PART(part));
    GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(part));
    if (content == nullptr ||
        (encoding != GMIME_CONTENT_ENCODING_BASE64 && encoding != GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE))
        return;
    GObjectPtr<GMimeStream> decoded(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, decoded.get());
    g_mime_stream_reset(decoded.get());
    GObjectPtr<GMimeDataWrapper> plain(
        g_mime_data_wrapper_new_with_stream(decoded.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(GMIME_PART(part), plain.get());
    g_mime_part_set_content_encoding(GMIME_PART(part), encoding);
}

std::string dosText(GMimeMessage* message) {
    std::unique_ptr<GMimeFormatOptions, FormatOptionsFree> options(g_mime_format_options_new());
    g_mime_format_options_set_newline_format(options.get(), GMIME_NEWLINE_FORMAT_DOS);
    std::unique_ptr<char, GFree> text(g_mime_object_to_string(GMIME_OBJECT(message), options.get()));
    return text.get();
}

} // namespace

ForwardedMail::ForwardedMail(const std::string& mimeText, const std::string& addresses,
                             const std::string& ownerAddress) {
    initializeGmime();
    const GObjectPtr<GMimeMessage> message = parse(mimeText);
    const GObjectPtr<InternetAddressList> forwards = parseAddresses(addresses);
    collectMailboxes(forwards.get(), recipients_);
    if (recipients_.empty())
        throw runtime::pruntime_error("no address to forward to");
    InternetAddressList* to = g_mime_message_get_addresses(message.get(), GMIME_ADDRESS_TYPE_TO);
    internet_address_list_clear(to);
    internet_address_list_append(to, forwards.get());
    InternetAddressList* from = g_mime_message_get_addresses(message.get(), GMIME_ADDRESS_TYPE_FROM);
    internet_address_list_clear(from);
    GObjectPtr<InternetAddress> owner(internet_address_mailbox_new("", ownerAddress.c_str()));
    internet_address_list_add(from, owner.get());
    g_mime_message_foreach(message.get(), refoldPart, nullptr);
    text_ = dosText(message.get());
}

} // namespace mailbox
