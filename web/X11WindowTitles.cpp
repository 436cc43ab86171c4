#include "web/X11WindowTitles.h"

#include <xcb/xcb_ewmh.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace web {
namespace {

constexpr size_t maxTitleLength = 259;

// A display connection with its EWMH atoms; empty when there is no display.
class EwmhConnection {
public:
    EwmhConnection() {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return;
        }
        if (!xcb_ewmh_init_atoms_replies(&ewmh_, xcb_ewmh_init_atoms(connection, &ewmh_), nullptr)) {
            xcb_disconnect(connection);
            return;
        }
        open_ = true;
    }
    ~EwmhConnection() {
        if (!open_)
            return;
        xcb_connection_t* connection = ewmh_.connection;
        xcb_ewmh_connection_wipe(&ewmh_);
        xcb_disconnect(connection);
    }
    EwmhConnection(const EwmhConnection&) = delete;
    EwmhConnection& operator=(const EwmhConnection&) = delete;

    [[nodiscard]] bool open() const { return open_; }
    [[nodiscard]] xcb_ewmh_connection_t* get() { return &ewmh_; }

private:
    xcb_ewmh_connection_t ewmh_{};
    bool open_ = false;
};

std::string wmName(xcb_connection_t* connection, xcb_window_t window) {
    const std::unique_ptr<xcb_get_property_reply_t, void (*)(void*)> reply(
        xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, maxTitleLength),
            nullptr),
        &std::free);
    if (!reply)
        return {};
    return {static_cast<const char*>(xcb_get_property_value(reply.get())),
            static_cast<size_t>(xcb_get_property_value_length(reply.get()))};
}

// _NET_WM_NAME (UTF-8), else the ICCCM WM_NAME.
std::string titleOf(xcb_ewmh_connection_t* ewmh, xcb_window_t window) {
    xcb_ewmh_get_utf8_strings_reply_t name{};
    if (!xcb_ewmh_get_wm_name_reply(ewmh, xcb_ewmh_get_wm_name(ewmh, window), &name, nullptr))
        return wmName(ewmh->connection, window).substr(0, maxTitleLength);
    std::string title(name.strings, name.strings_len);
    xcb_ewmh_get_utf8_strings_reply_wipe(&name);
    return title.substr(0, maxTitleLength);
}

} // namespace

std::vector<X11WindowTitles::window> X11WindowTitles::topLevelWindows() {
    EwmhConnection ewmh;
    std::vector<window> windows;
    if (!ewmh.open())
        return windows;
    xcb_ewmh_get_windows_reply_t list{};
    if (!xcb_ewmh_get_client_list_reply(ewmh.get(), xcb_ewmh_get_client_list(ewmh.get(), 0), &list, nullptr))
        return windows;
    for (uint32_t i = 0; i < list.windows_len; ++i)
        windows.push_back({list.windows[i], titleOf(ewmh.get(), list.windows[i])});
    xcb_ewmh_get_windows_reply_wipe(&list);
    return windows;
}

void X11WindowTitles::close(uint32_t window) {
    EwmhConnection ewmh;
    if (!ewmh.open())
        return;
    xcb_ewmh_request_close_window(ewmh.get(), 0, window, XCB_CURRENT_TIME,
                                  XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
    // A round trip: the request must be handled before the connection goes.
    std::free(xcb_get_input_focus_reply(ewmh.get()->connection, xcb_get_input_focus(ewmh.get()->connection),
                                        nullptr));
}

} // namespace web
