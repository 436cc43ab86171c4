#include "recording/RecordingName.h"

#include "runtime/pruntime_error.h"
#include "runtime/text_codecs.h"

#include <cctype>

namespace recording {

namespace {

constexpr std::string_view with = " with ";
constexpr size_t partSuffixSize = 3; // " 07"

std::string_view withoutExtension(std::string_view name) {
    return name.substr(0, name.rfind('.'));
}

// Whether the text ends in a part number, " " and two digits.
bool endsWithPartSuffix(std::string_view text) {
    if (text.size() < partSuffixSize)
        return false;
    const std::string_view suffix = text.substr(text.size() - partSuffixSize);
    return suffix[0] == ' ' && std::isdigit(static_cast<unsigned char>(suffix[1])) &&
           std::isdigit(static_cast<unsigned char>(suffix[2]));
}

} // namespace

// A display name such as "Room 12" would read as part 12 of "Room": its last blank becomes "_", so every
// first file's name parses back as a first file.
std::filesystem::path recordingFileName(const std::filesystem::path& folder, const runtime::time& start,
                                        std::string partner) {
    partner = runtime::replaceAll(runtime::replaceAll(std::move(partner), "/", "[slash]"), ":", "_");
    if (endsWithPartSuffix(partner))
        partner[partner.size() - partSuffixSize] = '_';
    return folder / (start.format(runtime::time::fileNameForm) + std::string(with) + partner + ".mp3");
}

// The participant is everything after " with " (a display name may hold blanks), less a part suffix.
std::optional<RecordingName> parseRecordingName(std::string_view name) {
    RecordingName parsed;
    try {
        parsed.start = runtime::time::parse(std::string(name), runtime::time::fileNameForm);
    } catch (const runtime::pruntime_error&) {
        return std::nullopt;
    }
    const size_t withAt = name.find(with);
    if (withAt == std::string_view::npos)
        return std::nullopt;
    std::string_view participant = name.substr(withAt + with.size());
    if (endsWithPartSuffix(participant)) {
        const std::string_view digits = participant.substr(participant.size() - 2);
        parsed.part = (digits[0] - '0') * 10 + (digits[1] - '0');
        participant.remove_suffix(partSuffixSize);
    }
    parsed.participant = participant;
    return parsed;
}

bool recordingNameLess(std::string_view a, std::string_view b) {
    return withoutExtension(a) < withoutExtension(b);
}

} // namespace recording
