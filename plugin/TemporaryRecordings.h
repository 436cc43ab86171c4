#pragma once

#include "runtime/time.h"

#include <filesystem>
#include <vector>

namespace skype {

// The MP3 files in the folder not known to be stored: every part of the recordings that start later than
// the bookmark, and files whose names tell no start.
[[nodiscard]] std::vector<std::filesystem::path> unstoredRecordings(const std::filesystem::path& folder,
                                                                    const runtime::time& bookmark);

// Moves the file into the folder under its own name, also to another file system. Throws, leaving the file
// where it was, when that name is taken or the move fails.
void moveRecordingInto(const std::filesystem::path& file, const std::filesystem::path& folder);

} // namespace skype
