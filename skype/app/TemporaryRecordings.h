#pragma once

#include "runtime/time.h"

#include <filesystem>
#include <vector>

namespace skype {

// The recording files (all parts) in the folder whose recordings start later than the bookmark.
[[nodiscard]] std::vector<std::filesystem::path> recordingsAfter(const std::filesystem::path& folder,
                                                                 const runtime::time& bookmark);

// Moves the file into the folder under its own name, also to another file system. Throws, leaving the file
// where it was, when that name is taken or the move fails.
void moveRecordingInto(const std::filesystem::path& file, const std::filesystem::path& folder);

} // namespace skype
