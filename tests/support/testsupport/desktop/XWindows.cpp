/*
 * Answers questions about other processes' windows by asking the X server over Qt's own xcb
 * connection, so no second connection is opened. Every query sends a request and blocks for its
 * reply; a missing reply, for instance because the window has gone, turns into an empty or false
 * result instead of an error. The window list is built from the root window's children, filtered
 * by process id and visibility, and sorted through the same geometry query that places the
 * pictures.
 */
#include "testsupport/desktop/XWindows.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <xcb/xcb.h>

namespace tarnwell::testing {

namespace XWindows {

namespace {

xcb_connection_t* connection()
{
    // Null when the application runs on another platform plugin than xcb; the callers that get
    // their connection here test for that first.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    // The 0 asks the server to create the atom if it does not exist yet, so only a failed request
    // gives XCB_ATOM_NONE.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

xcb_window_t rootWindow(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

std::optional<qint64> pidOf(xcb_connection_t* c, xcb_window_t window, xcb_atom_t pidAtom)
{
    // Asks for one 32-bit unit, which comes back as 4 bytes. A window without the property gives
    // length 0 and so no pid.
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    std::optional<qint64> pid;
    if (reply != nullptr && xcb_get_property_value_length(reply) == 4) {
        pid = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
    }
    std::free(reply);
    return pid;
}

} // namespace

bool isShown(std::uint32_t window)
{
    xcb_connection_t* c = connection();
    if (c == nullptr) {
        return false;
    }
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool shown = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return shown;
}

QRect geometry(std::uint32_t window)
{
    xcb_connection_t* c = connection();
    if (c == nullptr) {
        return {};
    }
    xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    QRect result;
    if (reply != nullptr) {
        // A window's own x and y are relative to its parent, so its corner (0, 0) is translated
        // into root coordinates instead.
        xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, window, rootWindow(c), 0, 0), nullptr);
        if (place != nullptr) {
            result = QRect(place->dst_x, place->dst_y, reply->width, reply->height);
        }
        std::free(place);
    }
    std::free(reply);
    return result;
}

QSize size(std::uint32_t window)
{
    return geometry(window).size();
}

QImage grabScreen(const std::vector<std::uint32_t>& windows)
{
    QRect area;
    for (const std::uint32_t window : windows) {
        // An empty geometry adds nothing to the union. Windows at (100, 100) sized 400x300 and at
        // (450, 350) sized 200x100 give an area at (100, 100) sized 550x350.
        area = area.united(geometry(window));
    }
    if (area.isEmpty()) {
        return {};
    }
    // Each window on its own and then put together: the screen's own picture leaves out windows
    // of another colour depth (menus with an alpha channel).
    QImage picture(area.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    for (const std::uint32_t window : windows) {
        // Later windows are painted over earlier ones, so the caller's order decides what is on
        // top. In the example above the second window lands at (350, 250).
        painter.drawImage(geometry(window).topLeft() - area.topLeft(), grab(window));
    }
    painter.end();
    return picture;
}

std::vector<std::uint32_t> shownWindows(qint64 pid)
{
    xcb_connection_t* c = connection();
    std::vector<std::uint32_t> windows;
    if (c == nullptr) {
        return windows;
    }
    const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, rootWindow(c)), nullptr);
    if (tree == nullptr) {
        return windows;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    for (int i = 0; i < count; ++i) {
        if (pidOf(c, children[i], pidAtom) == pid && isShown(children[i])) {
            windows.push_back(children[i]);
        }
    }
    std::free(tree);
    // Sorts by area, asking the server for sizes at each comparison; a window that has gone counts
    // as 0x0.
    std::sort(windows.begin(), windows.end(), [](std::uint32_t a, std::uint32_t b) {
        const QSize sa = size(a);
        const QSize sb = size(b);
        return sa.width() * sa.height() > sb.width() * sb.height();
    });
    return windows;
}

void requestClose(std::uint32_t window)
{
    xcb_connection_t* c = connection();
    if (c == nullptr) {
        return;
    }
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(c, "WM_PROTOCOLS");
    event.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    // No reply is awaited here, so without the flush the request could stay in xcb's buffer.
    xcb_flush(c);
}

QImage grab(std::uint32_t window)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->grabWindow(window).toImage() : QImage();
}

} // namespace XWindows

} // namespace tarnwell::testing
