#pragma once

#include "core/CallRecord.h"
#include "recording/Id3Tag.h"

#include <cstddef>

namespace recording {

// What becomes of a tag a file carries already.
enum class EarlierTag { Replace, Keep };

// The tag of entry `index` of the call's file list: the call mail's subject words with the partners, the
// call's start, the file's own length, the user's notes, and for a split recording the part.
[[nodiscard]] Id3Tag recordingTag(const core::CallRecord& call, size_t index);

// Tags every file of the call's recording. A file that cannot be tagged is logged and stays as it was.
void tagRecording(const core::CallRecord& call, EarlierTag earlier = EarlierTag::Replace);

} // namespace recording
