#pragma once

#include "tests/support/python_helpers.h"
#include "tests/support/run_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

enum class Side { Me, Other };

struct SpokenLine {
    Side side;
    std::string text;
};

// Sentences that the speech model hears well in espeak-ng's voice, the two sides taking turns.
inline const std::vector<SpokenLine> wellHeardConversation = {
    {Side::Me, "please send me the report tomorrow morning"},
    {Side::Other, "can you hear me"},
    {Side::Me, "please call me back"},
    {Side::Other, "we need more time"},
    {Side::Me, "thank you very much"},
    {Side::Other, "see you tomorrow"},
};

// The share of the words spoken (by one side, or by both) that the heard text holds, each word heard once.
inline double heardShare(const std::string& heardText, const std::vector<SpokenLine>& spoken,
                         std::optional<Side> side = std::nullopt) {
    std::istringstream heardWords(heardText);
    std::multiset<std::string> heard{std::istream_iterator<std::string>(heardWords), {}};
    size_t count = 0;
    size_t found = 0;
    for (const SpokenLine& line : spoken) {
        if (side && line.side != *side)
            continue;
        std::istringstream words(line.text);
        for (std::string word; words >> word; ++count) {
            if (const auto at = heard.find(word); at != heard.end()) {
                ++found;
                heard.erase(at);
            }
        }
    }
    return count == 0 ? 0 : static_cast<double>(found) / static_cast<double>(count);
}

// What the file holds: an MP3 recording of both sides as LAME encodes it at 16 kHz, in stereo the
// microphone (Me) on the left and the other side on the right, in mono both mixed; or one side alone as the
// messenger streams it, a 16 kHz mono WAV file.
enum class SpokenForm { MonoMp3, StereoMp3, MySideWav, OtherSideWav };

// The lines spoken by espeak-ng one after the other, a second's pause before each.
inline void writeSpokenCall(const std::filesystem::path& file, SpokenForm form,
                            const std::vector<SpokenLine>& lines) {
    static constexpr const char* modes[] = {"mono", "stereo", "me", "other"};
    std::vector<std::string> arguments = {debianPython, supportScript("spoken_call.py").string(),
                                          file.string(), modes[static_cast<int>(form)]};
    for (const SpokenLine& line : lines)
        arguments.push_back((line.side == Side::Me ? "me:" : "other:") + line.text);
    ASSERT_EQ(runProcess(arguments).exitCode, 0) << file;
}

} // namespace testing_support
