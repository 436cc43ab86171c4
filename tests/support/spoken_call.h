#pragma once

#include "tests/support/python_helpers.h"
#include "tests/support/run_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

enum class Side { Me, Other };

struct SpokenLine {
    Side side;
    std::string text;
};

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
