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

// An MP3 recording of the lines spoken by espeak-ng one after the other and encoded by LAME at 16 kHz: in
// stereo the microphone (Me) on the left and the other side on the right, in mono both mixed.
inline void writeSpokenCall(const std::filesystem::path& file, bool stereo,
                            const std::vector<SpokenLine>& lines) {
    std::vector<std::string> arguments = {debianPython, supportScript("spoken_call.py").string(),
                                          file.string(), stereo ? "stereo" : "mono"};
    for (const SpokenLine& line : lines)
        arguments.push_back((line.side == Side::Me ? "me:" : "other:") + line.text);
    ASSERT_EQ(runProcess(arguments).exitCode, 0) << file;
}

} // namespace testing_support
