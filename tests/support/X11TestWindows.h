#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace testing_support {

// Top-level windows with chosen titles on the display of DISPLAY, listed in _NET_CLIENT_LIST in the order
// given; this client plays the window manager, so it also sees the close requests sent to the root.
class X11TestWindows {
public:
    X11TestWindows();
    ~X11TestWindows();
    X11TestWindows(const X11TestWindows&) = delete;
    X11TestWindows& operator=(const X11TestWindows&) = delete;

    // utf8Name: the title as _NET_WM_NAME, else as the ICCCM WM_NAME.
    uint32_t add(const std::string& title, bool utf8Name = true);
    // Every window whose closing was requested with _NET_CLOSE_WINDOW so far.
    [[nodiscard]] std::vector<uint32_t> closeRequests();

private:
    [[nodiscard]] uint32_t atom(const char* name) const;
    void publishClientList();

    xcb_connection_t* connection_;
    uint32_t root_ = 0;
    std::vector<uint32_t> windows_;
    std::vector<uint32_t> closed_;
};

} // namespace testing_support
