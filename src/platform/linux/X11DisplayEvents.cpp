#include "platform/DisplayEvents.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>

#include <xcb/xcb.h>

namespace {

// Sees a message this process sent itself come back from the display.
class Marker final : public QAbstractNativeEventFilter
{
public:
    explicit Marker(xcb_window_t window)
        : m_window(window)
    {
    }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE
            || reinterpret_cast<const xcb_client_message_event_t*>(event)->window != m_window)
            return false;
        m_seen = true;
        return true;
    }
    bool seen() const { return m_seen; }

private:
    xcb_window_t m_window;
    bool m_seen = false;
};

} // namespace

namespace DisplayEvents {

void takeInPending()
{
    if (!QCoreApplication::instance())
        return;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || xcb_connection_has_error(connection)) {
        QCoreApplication::processEvents();
        return;
    }
    // A message to a window of this process's own comes back after every
    // event the display had for it before: once Qt has read it, it has read
    // them all, whichever of its threads reads the connection.
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root,
                      0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    Marker marker(window);
    app->installNativeEventFilter(&marker);
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = XCB_ATOM_STRING;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    const QDeadlineTimer deadline(5000);
    while (!marker.seen() && !deadline.hasExpired() && !xcb_connection_has_error(connection))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // What handling them posted, the key shortcuts among it.
    QCoreApplication::processEvents();
    app->removeNativeEventFilter(&marker);
    xcb_destroy_window(connection, window);
    xcb_flush(connection);
}

} // namespace DisplayEvents
