/*
 * Creates real X windows and plays the part of a window manager that lists them and receives
 * requests to close them. add() records a window in windows_ and publishes the whole list on the
 * root window; closeRequests() moves waiting events into closed_, which keeps growing over the
 * object's life. Both use the one connection opened by the constructor.
 */
#include "tests/support/X11TestWindows.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace testing_support {

X11TestWindows::X11TestWindows() : connection_(xcb_connect(nullptr, nullptr)) {
    // xcb_connect does not return null on failure; the error has to be asked for.
    if (xcb_connection_has_error(connection_))
        throw std::runtime_error("no X display for the test windows");
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    // Close requests are sent to the root window and reach clients that selected this mask. It
    // also brings creation and mapping events, which closeRequests() skips.
    const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &events);
    xcb_flush(connection_);
}

X11TestWindows::~X11TestWindows() {
    for (const uint32_t window : windows_)
        xcb_destroy_window(connection_, window);
    // The property belongs to the root window, so destroying the test windows would leave it
    // behind.
    xcb_delete_property(connection_, root_, atom("_NET_CLIENT_LIST"));
    xcb_flush(connection_);
    xcb_disconnect(connection_);
}

uint32_t X11TestWindows::add(const std::string& title, bool utf8Name) {
    const xcb_window_t window = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root_, 0, 0, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    // The title goes into one property only: the UTF-8 one or the older WM_NAME of type STRING.
    const uint32_t nameAtom = utf8Name ? atom("_NET_WM_NAME") : uint32_t{XCB_ATOM_WM_NAME};
    const uint32_t typeAtom = utf8Name ? atom("UTF8_STRING") : uint32_t{XCB_ATOM_STRING};
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, nameAtom, typeAtom, 8,
                        static_cast<uint32_t>(title.size()), title.data());
    xcb_map_window(connection_, window);
    windows_.push_back(window);
    publishClientList();
    return window;
}

std::vector<uint32_t> X11TestWindows::closeRequests() {
    const uint32_t closeAtom = atom("_NET_CLOSE_WINDOW");
    // Polling does not wait: a request still on its way shows up in a later call.
    while (const std::unique_ptr<xcb_generic_event_t, void (*)(void*)> event{xcb_poll_for_event(connection_),
                                                                             &std::free}) {
        // The top bit marks an event sent by another client: 0xa1 & 0x7f is 0x21, a client
        // message.
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            continue;
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
        if (message->type == closeAtom)
            closed_.push_back(message->window);
    }
    return closed_;
}

uint32_t X11TestWindows::atom(const char* name) const {
    const std::unique_ptr<xcb_intern_atom_reply_t, void (*)(void*)> reply{
        xcb_intern_atom_reply(connection_,
                              xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name),
                              nullptr),
        &std::free};
    // The 0 above asks the server to create a missing atom, so NONE comes back only when there is
    // no reply.
    return reply ? reply->atom : uint32_t{XCB_ATOM_NONE};
}

void X11TestWindows::publishClientList() {
    // With format 32 the length counts elements, not bytes: three windows pass 3.
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, root_, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW,
                        32, static_cast<uint32_t>(windows_.size()), windows_.data());
    // A round trip, so that the list is in place before the code under test looks.
    free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

} // namespace testing_support
