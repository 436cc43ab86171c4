#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace web {

// The top-level windows of the X display named by DISPLAY, as the window manager lists them. Without a
// display there are none.
class X11WindowTitles {
public:
    struct window {
        uint32_t id;
        std::string title; // at most 259 bytes
    };

    [[nodiscard]] static std::vector<window> topLevelWindows();
    // Asks the window manager to close the window (_NET_CLOSE_WINDOW), as its close button would.
    static void close(uint32_t window);
};

} // namespace web
