#pragma once

#include <string>

namespace runtime {

// The kernel's release and version, for the start-up log line.
[[nodiscard]] std::string osVersionText();

// The user's default web browser as the desktop settings name it (xdg-settings and its .desktop file):
// its display name and its command line (with the field codes of the desktop entry); empty when unknown.
[[nodiscard]] std::string defaultBrowserApplication();
[[nodiscard]] std::string defaultBrowserCommand();

} // namespace runtime
