#include "recording/RecordingName.h"

#include "runtime/pruntime_error.h"
#include "runtime/text_codecs.h"

#include <cctype>

namespace recording {

namespace {

constexpr std::string_view with = " with ";

std::string_view withoutExtension(std::string_view name) {
    return name.substr(0, name.rfind('.'));
}

} // namespace

std::filesystem::path recordingFileName(const std::filesystem::path& folder, const runtime::time& start,
                                        std::string partner) {
    partner = runtime::replaceAll(runtime::replaceAll(std::move(partner), "/", "[slash]"), ":", "_");
    return folder / (start.format(runtime::time::fileNameForm) + std::string(with) + partner + ".mp3");
}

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
    const size_t participantAt = withAt + with.size();
    const size_t space = name.find(' ', participantAt);
    if (space == std::string_view::npos) {
        parsed.participant = name.substr(participantAt);
        return parsed;
    }
    const bool partSuffix = space + 3 == name.size() &&
                            std::isdigit(static_cast<unsigned char>(name[space + 1])) &&
                            std::isdigit(static_cast<unsigned char>(name[space + 2]));
    if (!partSuffix)
        return std::nullopt;
    parsed.participant = name.substr(participantAt, space - participantAt);
    parsed.part = (name[space + 1] - '0') * 10 + (name[space + 2] - '0');
    return parsed;
}

bool recordingNameLess(std::string_view a, std::string_view b) {
    return withoutExtension(a) < withoutExtension(b);
}

} // namespace recording
