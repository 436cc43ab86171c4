#include "recording/Transcript.h"

#include "recording/Mp3Decoder.h"
#include "recording/SpeechRecogniser.h"
#include "runtime/pruntime_error.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace recording {

namespace {

constexpr const char* ownLabel = "Me";
constexpr int32_t warmUpSeconds = 30;

struct Line {
    int64_t offsetMs;
    const std::string* speaker; // null in a mono recording
    std::string text;
};

// One recogniser per channel; the right one exists only for a stereo file.
struct Channels {
    std::unique_ptr<SpeechRecogniser> left;
    std::unique_ptr<SpeechRecogniser> right;
};

void checkFormat(const Mp3Decoder& decoder) {
    if (decoder.sampleRate() != SpeechRecogniser::sampleRate)
        throw runtime::pruntime_error(
            runtime::formatText("cannot transcribe audio at %d Hz", static_cast<int>(decoder.sampleRate())));
}

void addLines(std::vector<Line>& lines, std::vector<RecognisedPhrase> phrases, const std::string* speaker) {
    for (RecognisedPhrase& phrase : phrases)
        lines.push_back({phrase.offsetMs, speaker, std::move(phrase.text)});
}

std::string linesText(std::vector<Line> lines) {
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line& a, const Line& b) { return a.offsetMs < b.offsetMs; });
    std::string text;
    for (const Line& line : lines) {
        text += "[" + offsetText(line.offsetMs) + "] ";
        if (line.speaker)
            text += *line.speaker + ": ";
        text += line.text + "\n";
    }
    return text;
}

// Feeds the recording's first seconds, creating the recognisers on the first block; false when the
// recording goes on after them.
bool hear(const std::filesystem::path& file, const std::filesystem::path& model, const StopCheck& stopped,
          Channels& channels, int32_t seconds) {
    Mp3Decoder decoder(file);
    const int64_t limit = int64_t{seconds} * SpeechRecogniser::sampleRate;
    int64_t heard = 0;
    PcmBlock block;
    while (decoder.next(block)) {
        if (stopped())
            throw runtime::pruntime_error("transcription stopped");
        if (!channels.left) {
            checkFormat(decoder);
            channels.left = std::make_unique<SpeechRecogniser>(model);
            if (decoder.channels() == 2)
                channels.right = std::make_unique<SpeechRecogniser>(model);
        }
        const size_t length = static_cast<size_t>(std::min<int64_t>(limit - heard, std::ssize(block.left)));
        channels.left->process(std::span(block.left).first(length));
        if (channels.right)
            channels.right->process(std::span(block.right).first(length));
        heard += static_cast<int64_t>(length);
        if (length < block.left.size())
            return false;
    }
    return true;
}

} // namespace

std::string transcribe(const std::filesystem::path& file, const TranscriptOptions& options,
                       const StopCheck& stopped) {
    Channels channels;
    // A recogniser learns a channel's sound only as it goes, so it mishears the first phrases: it hears
    // the start once to learn, then the whole recording again.
    (void)hear(file, options.model, stopped, channels, warmUpSeconds);
    if (!channels.left)
        throw runtime::pruntime_error(runtime::formatText("no MP3 audio in '%s'", file.c_str()));
    for (SpeechRecogniser* channel : {channels.left.get(), channels.right.get()})
        if (channel)
            channel->startOver();
    if (!hear(file, options.model, stopped, channels, options.limitSeconds))
        throw runtime::pruntime_error(
            runtime::formatText("the recording is longer than %d seconds", options.limitSeconds));
    std::vector<Line> lines;
    const std::string own = ownLabel;
    const bool stereo = channels.right != nullptr;
    addLines(lines, channels.left->finish(), stereo ? &own : nullptr);
    if (stereo)
        addLines(lines, channels.right->finish(), &options.partnerName);
    return linesText(std::move(lines));
}

std::filesystem::path transcriptFileOf(const std::filesystem::path& recording) {
    return std::filesystem::path(recording).replace_extension(".txt");
}

std::string offsetText(int64_t offsetMs) {
    const int64_t seconds = offsetMs / 1000;
    const auto minutes = static_cast<long long>(seconds / 60 % 60);
    const auto hours = static_cast<long long>(seconds / 3600);
    const auto rest = static_cast<long long>(seconds % 60);
    return hours > 0 ? runtime::formatText("%lld:%02lld:%02lld", hours, minutes, rest)
                     : runtime::formatText("%02lld:%02lld", minutes, rest);
}

} // namespace recording
