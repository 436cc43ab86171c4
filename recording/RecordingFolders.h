#pragma once

#include "core/Properties.h"

#include <filesystem>
#include <string>

namespace recording {

// The call folder setting with the Skype ID as a subfolder; created when missing.
[[nodiscard]] std::filesystem::path recordingsFolder(core::Properties& settings, const std::string& skypeId);

// "skype_calls" inside the private temporary folder, where recordings bound for the mailbox wait; created
// when missing.
[[nodiscard]] std::filesystem::path temporaryRecordingsFolder();

} // namespace recording
