#include "plugin/RecordingDetails.h"

#include "runtime/base64.h"
#include "runtime/charset.h"
#include "runtime/inifile.h"
#include "runtime/pruntime_error.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace skype {

namespace {

constexpr const char* callSection = "CALL";
constexpr const char* participantsSection = "PARTICIPANTS";

[[nodiscard]] const std::filesystem::path* firstFileOf(const core::CallRecord& call) {
    const auto file = std::find_if(call.recordingFiles.begin(), call.recordingFiles.end(),
                                   [](const std::filesystem::path& path) { return !path.empty(); });
    return file == call.recordingFiles.end() ? nullptr : &*file;
}

// Notes may span lines, and a value of the file may not.
[[nodiscard]] std::string encoded(const std::wstring& text) {
    std::string base64 = runtime::base64Encode(runtime::toUtf8(text));
    std::erase(base64, '\n');
    return base64;
}

[[nodiscard]] int32_t numberOf(const std::string* text) {
    int32_t value = 0;
    if (text != nullptr)
        (void)std::from_chars(text->data(), text->data() + text->size(), value);
    return value;
}

[[nodiscard]] std::string valueOf(const std::string* text) {
    return text != nullptr ? *text : std::string();
}

[[nodiscard]] core::CallDirection directionOf(int32_t value) {
    switch (value) {
    case static_cast<int32_t>(core::CallDirection::Incoming):
        return core::CallDirection::Incoming;
    case static_cast<int32_t>(core::CallDirection::Outgoing):
        return core::CallDirection::Outgoing;
    default:
        return core::CallDirection::None;
    }
}

void writeParticipants(runtime::inifile& file, const core::Participants& participants) {
    file.setValue(participantsSection, "own_id", participants.ownUser().identifier);
    file.setValue(participantsSection, "own_name", participants.ownUser().displayName);
    const auto& others = participants.others();
    file.setValue(participantsSection, "count", std::to_string(others.size()));
    for (size_t index = 0; index < others.size(); ++index) {
        file.setValue(participantsSection, "id" + std::to_string(index), others[index].identifier);
        file.setValue(participantsSection, "name" + std::to_string(index), others[index].displayName);
    }
}

[[nodiscard]] core::Participants readParticipants(const runtime::inifile& file) {
    core::Participants participants;
    participants.setOwnUser(valueOf(file.find(participantsSection, "own_id")),
                            valueOf(file.find(participantsSection, "own_name")));
    const int32_t count = numberOf(file.find(participantsSection, "count"));
    for (int32_t index = 0; index < count; ++index) {
        const std::string* id = file.find(participantsSection, "id" + std::to_string(index));
        if (id != nullptr && !id->empty())
            participants.add(
                {*id, valueOf(file.find(participantsSection, "name" + std::to_string(index))), {}});
    }
    return participants;
}

} // namespace

std::filesystem::path RecordingDetails::fileOf(const std::filesystem::path& recording) {
    return recording.parent_path() / ("." + recording.filename().string() + ".call");
}

void RecordingDetails::keep(const core::CallRecord& call) {
    const std::filesystem::path* recording = firstFileOf(call);
    if (recording == nullptr)
        return;
    runtime::inifile file;
    file.setValue(callSection, "direction", std::to_string(static_cast<int32_t>(call.direction)));
    file.setValue(callSection, "duration", std::to_string(call.durationSeconds));
    file.setValue(callSection, "notes", encoded(call.notes));
    file.setValue(callSection, "forwards", call.forwards);
    file.setValue(callSection, "folder", call.folder);
    file.setValue(callSection, "flagged", call.flagged ? "true" : "false");
    writeParticipants(file, call.participants);
    file.save(fileOf(*recording));
}

bool RecordingDetails::restore(core::CallRecord& call) {
    const std::filesystem::path* recording = firstFileOf(call);
    runtime::inifile file;
    if (recording == nullptr || !file.load(fileOf(*recording)))
        return false;
    call.participants = readParticipants(file);
    call.direction = directionOf(numberOf(file.find(callSection, "direction")));
    if (const int32_t duration = numberOf(file.find(callSection, "duration")); duration > 0)
        call.durationSeconds = duration;
    call.notes = runtime::fromUtf8(runtime::base64Decode(valueOf(file.find(callSection, "notes"))));
    call.forwards = valueOf(file.find(callSection, "forwards"));
    call.folder = valueOf(file.find(callSection, "folder"));
    call.flagged = valueOf(file.find(callSection, "flagged")) == "true";
    return true;
}

} // namespace skype
