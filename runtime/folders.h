#pragma once

#include <filesystem>

namespace runtime {

// The user's standard folders; each throws pruntime_error when it cannot be found.

// $XDG_CONFIG_HOME (default ~/.config) + "/Varnolt": settings, log and protection key.
[[nodiscard]] std::filesystem::path appDataFolder();

// XDG_DOCUMENTS_DIR from the environment or from user-dirs.dirs, else ~/Documents.
[[nodiscard]] std::filesystem::path documentsFolder();

// ${TMPDIR:-/tmp}/varnolt-<uid>, created on first use. Other users may share the parent, so the folder
// is refused unless it is a real directory of this user that nobody else may enter.
[[nodiscard]] std::filesystem::path tempFolder();

} // namespace runtime
