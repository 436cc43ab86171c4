#include "recording/RecordingTags.h"

#include "recording/mp3_duration.h"
#include "runtime/charset.h"
#include "runtime/log.h"
#include "runtime/product.h"

#include <fstream>
#include <string>

namespace recording {

namespace {

std::string titleOf(const core::CallRecord& call, size_t index) {
    const core::Participants& participants = call.participants;
    std::string title = participants.others().size() >= 2 ? "Skype group call" : "Skype call";
    if (!participants.others().empty())
        title += " with " + participants.displayList();
    if (call.recordingFiles.size() >= 2)
        title += ", part " + std::to_string(index + 1);
    return title;
}

bool hasId3v2Tag(const std::filesystem::path& file) {
    std::ifstream input(file, std::ios::binary);
    return input && id3v2Length(input) > 0;
}

} // namespace

Id3Tag recordingTag(const core::CallRecord& call, size_t index) {
    const std::filesystem::path& file = call.recordingFiles.at(index);
    const size_t count = call.recordingFiles.size();
    const int64_t length = mp3_duration_ms(file);
    return {.title = titleOf(call, index),
            .artist = call.participants.displayList(),
            .album = "Skype calls",
            .recordingTime = call.startTime.format("%Y-%m-%dT%H:%M:%S"),
            .lengthMs = length >= 0 ? std::optional(length) : std::nullopt,
            .track = count >= 2 ? std::to_string(index + 1) + "/" + std::to_string(count) : std::string(),
            .comment = runtime::toUtf8(call.notes),
            .encoder = std::string(runtime::product::name) + " " + runtime::product::version};
}

void tagRecording(const core::CallRecord& call, EarlierTag earlier) {
    for (size_t i = 0; i < call.recordingFiles.size(); ++i) {
        const std::filesystem::path& file = call.recordingFiles[i];
        if (file.empty() || (earlier == EarlierTag::Keep && hasId3v2Tag(file)))
            continue;
        try {
            recordingTag(call, i).writeTo(file);
        } catch (const std::exception& error) {
            runtime::logWarning("recording kept without its tag: %s", error.what());
        }
    }
}

} // namespace recording
