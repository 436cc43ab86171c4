#pragma once

#include "tests/support/python_helpers.h"
#include "tests/support/run_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace testing_support {

// Every frame of the file's ID3v2 tag as mutagen, an independent reader, sees it: frame id to text (several
// texts joined by "/", a line feed written "\n"), and under "<id>.encoding" its text encoding (0 Latin-1,
// 1 UTF-16, 3 UTF-8). Empty when the file has no tag.
[[nodiscard]] inline std::map<std::string, std::string> id3Frames(const std::filesystem::path& file) {
    static constexpr const char* reader = R"(
import sys
from mutagen.id3 import ID3, ID3NoHeaderError
try:
    tag = ID3(sys.argv[1])
except ID3NoHeaderError:
    sys.exit(0)
for frame in tag.values():
    text = "/".join(str(t) for t in frame.text).replace("\\", "\\\\").replace("\n", "\\n")
    print("%s\t%s" % (frame.FrameID, text))
    print("%s.encoding\t%d" % (frame.FrameID, frame.encoding))
)";
    const auto read = runProcess({debianPython, "-c", reader, file.string()});
    EXPECT_EQ(read.exitCode, 0) << file;
    std::map<std::string, std::string> frames;
    std::istringstream lines(read.output);
    for (std::string line; std::getline(lines, line);) {
        const auto tab = line.find('\t');
        frames[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return frames;
}

} // namespace testing_support
