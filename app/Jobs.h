#pragma once

#include <filesystem>
#include <string>

namespace app {

// The process's lives: the tray application, or one short job that runs to its end. Each returns the exit
// code.

// The tray application with its settings file; hands over to a running instance instead when there is one.
[[nodiscard]] int launch(const std::filesystem::path& settingsPath, int& argc, char** argv);
// Asks the running instance to open its About window: 1 when it was told, else 0.
[[nodiscard]] int show();
// Loads the statistics address of the settings with the path: 1 on success, else 0.
[[nodiscard]] int navigate(const std::filesystem::path& settingsPath, const std::string& path);
// Opens the feedback page; the program's own files stay.
[[nodiscard]] int uninstall();

} // namespace app
