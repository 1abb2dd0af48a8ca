/*
 * Carries out an X11 startup-notification launch for an already shown window, using raw xcb
 * requests on Qt's own connection. ServeX11Launch finds the window's root and interns the atoms it
 * needs. It then puts _NET_STARTUP_ID on the window. When the ID yields a time and the manager
 * lists _NET_ACTIVE_WINDOW in _NET_SUPPORTED, it asks the manager to activate the window. Last, it
 * broadcasts the remove message that ends the launch, then flushes. Without xcb in the Qt build
 * the function just returns false.
 */
#include "toolkit/x11startup.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

#include "toolkit/startupid.h"

namespace vombra {

#if QT_CONFIG(xcb)
namespace {

// xcb allocates replies with malloc, so they are released with free; this pointer does that on
// every return path.
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// Indexes into the array that InternAtoms returns. The order must match its names list, and
// AtomCount sizes both.
enum AtomName {
    NetStartupId,
    Utf8String,
    NetSupported,
    NetActiveWindow,
    NetStartupInfoBegin,
    NetStartupInfo,
    AtomCount
};

std::array<xcb_atom_t, AtomCount> InternAtoms(xcb_connection_t* connection) {
    constexpr std::array<std::string_view, AtomCount> names{
        "_NET_STARTUP_ID",         "UTF8_STRING",      "_NET_SUPPORTED", "_NET_ACTIVE_WINDOW",
        "_NET_STARTUP_INFO_BEGIN", "_NET_STARTUP_INFO"};
    // Every request is sent before any reply is awaited, so the six lookups share one round trip.
    std::array<xcb_intern_atom_cookie_t, AtomCount> cookies{};
    for (std::size_t index = 0; index < names.size(); ++index) {
        cookies[index] = xcb_intern_atom(
            connection, 0, static_cast<std::uint16_t>(names[index].size()), names[index].data());
    }
    std::array<xcb_atom_t, AtomCount> atoms{};
    for (std::size_t index = 0; index < names.size(); ++index) {
        const ReplyPointer<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(connection, cookies[index], nullptr), &std::free);
        // A failed lookup leaves XCB_ATOM_NONE in that slot.
        atoms[index] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    return atoms;
}

// Takes the root from a get-geometry reply. Gives XCB_WINDOW_NONE when the request fails.
xcb_window_t RootOf(xcb_connection_t* connection, xcb_window_t window) {
    const ReplyPointer<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr),
        &std::free);
    return geometry ? geometry->root : xcb_window_t{XCB_WINDOW_NONE};
}

bool ManagerSupports(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t supported,
                     xcb_atom_t hint) {
    // Window managers list a few hundred hints at most.
    constexpr std::uint32_t kLongestList = 4096;
    const ReplyPointer<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, kLongestList),
            nullptr),
        &std::free);
    // An absent property, or anything other than a list of 32-bit atoms, counts as unsupported.
    if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32) {
        return false;
    }
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, and each 32-bit atom takes four of them.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + count, hint) != atoms + count;
}

// Sends a _NET_ACTIVE_WINDOW client message to the root with the substructure masks. The time is
// the launch's, not the last event Qt saw.
void RequestActivation(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window,
                       xcb_atom_t activeWindow, std::uint32_t time) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = activeWindow;
    event.data.data32[0] = 1;  // The request comes from an application.
    event.data.data32[1] = time;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
}

// Sent to the root window in pieces of 20 bytes, the last one ending with the terminating
// zero. The pieces name our window, so that receivers do not mix them with another sender's.
void BroadcastStartupMessage(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window,
                             xcb_atom_t begin, xcb_atom_t more, const std::string& message) {
    // A 45-character message plus its zero is 46 bytes, sent as bytes 0–19 (typed begin), 20–39
    // and 40–45 (typed more). The unused tail of the last event stays zero from its initializer.
    constexpr std::size_t kPiece = 20;
    const std::size_t length = message.size() + 1;
    for (std::size_t sent = 0; sent < length; sent += kPiece) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = window;
        event.type = sent == 0 ? begin : more;
        std::memcpy(event.data.data8, message.c_str() + sent, std::min(kPiece, length - sent));
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
    }
}

}  // namespace

bool ServeX11Launch(QWindow& window, const std::string& startupId) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Not on X11, or no ID given: nothing is sent, and the caller activates the window by itself.
    if (x11 == nullptr || startupId.empty()) {
        return false;
    }
    xcb_connection_t* connection = x11->connection();
    const auto windowId = static_cast<xcb_window_t>(window.winId());
    const xcb_window_t root = RootOf(connection, windowId);
    if (root == XCB_WINDOW_NONE) {
        return false;
    }
    const std::array<xcb_atom_t, AtomCount> atoms = InternAtoms(connection);
    // A window manager that follows launches activates a shown window when its ID changes.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, windowId, atoms[NetStartupId],
                        atoms[Utf8String], 8, static_cast<std::uint32_t>(startupId.size()),
                        startupId.data());
    // An ID without a time gets no activation request, but the property and the remove message are
    // still sent.
    const std::optional<std::uint32_t> time = StartupIdTime(startupId);
    const bool activate =
        time && ManagerSupports(connection, root, atoms[NetSupported], atoms[NetActiveWindow]);
    if (activate) {
        RequestActivation(connection, root, windowId, atoms[NetActiveWindow], *time);
    }
    BroadcastStartupMessage(connection, root, windowId, atoms[NetStartupInfoBegin],
                            atoms[NetStartupInfo], StartupRemoveMessage(startupId));
    // The requests sit in xcb's output buffer until flushed.
    xcb_flush(connection);
    // True only when activation was requested, which tells the caller to skip its own
    // activateWindow.
    return activate;
}
#else
bool ServeX11Launch(QWindow&, const std::string&) {
    return false;
}
#endif

}  // namespace vombra
