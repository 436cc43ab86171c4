#pragma once

#include <string>

namespace web {

// How the authorisation page is opened: a browser executable with its new-window switch, or, with no
// executable, the desktop's handler for addresses (xdg-open).
struct BrowserLaunch {
    std::string executable; // empty: xdg-open
    std::string arguments;  // the switch before the address; empty with no executable

    bool operator==(const BrowserLaunch&) const = default;

    // The choice for the default browser's command line: only a quoted executable path gets a switch.
    [[nodiscard]] static BrowserLaunch choose(const std::string& defaultBrowserCommand);

    // Starts the browser on the address without waiting; false, logged, when it cannot be started.
    bool open(const std::string& address) const;
};

} // namespace web
