#include "platform/DisplayEvents.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <X11/XKBlib.h>
#include <X11/keysym.h>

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

// Counts key presses of Ctrl with one letter, whatever window of this
// process they were sent to.
class KeyWatch final : public QAbstractNativeEventFilter
{
public:
    KeyWatch(Display* display, KeySym letter)
        : m_display(display)
        , m_letter(letter)
    {
    }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
            return false;
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
        // Ctrl alone; Caps Lock and Num Lock change nothing.
        const uint16_t others = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_1 | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;
        if (!(key->state & XCB_MOD_MASK_CONTROL) || (key->state & others))
            return false;
        // The layout the key was pressed in, and the first, whose letters
        // shortcuts go by where the layout has none.
        const unsigned group = (key->state >> 13) & 3;
        for (const unsigned in : {group, 0u}) {
            if (XkbKeycodeToKeysym(m_display, KeyCode(key->detail), int(in), 0) == m_letter)
                m_pressed = true;
        }
        return false;
    }
    bool pressed() const { return m_pressed; }

private:
    Display* m_display;
    KeySym m_letter;
    bool m_pressed = false;
};

KeyWatch*& keyWatch()
{
    static KeyWatch* watch = nullptr;
    return watch;
}

} // namespace

namespace DisplayEvents {

void watchCtrlKey(Qt::Key letter)
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display() || keyWatch() || letter < Qt::Key_A || letter > Qt::Key_Z)
        return;
    keyWatch() = new KeyWatch(x11->display(), KeySym(XK_a + (letter - Qt::Key_A)));
    app->installNativeEventFilter(keyWatch());
}

bool watchedKeyPressed()
{
    return keyWatch() && keyWatch()->pressed();
}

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
