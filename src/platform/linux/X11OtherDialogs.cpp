/*
 * Keeps the on-screen frames of other processes' dialog windows, in Qt's logical pixels, and emits
 * changed() when that list differs from the last one. It works only under the xcb platform, on an
 * X connection of its own. The socket notifier drains events in read(), which starts a
 * zero-interval single-shot timer so that a burst of events leads to one look(). look() walks the
 * window manager's client list and rebuilds the frames. If the connection cannot be opened,
 * m_connection stays empty and nothing is watched.
 */
#include "platform/OtherDialogs.h"

#include "platform/linux/X11Display.h"
#include "platform/linux/X11Properties.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

// Last: Xlib's macros would break the Qt headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using X11Properties::items;

// Everything tied to the private connection: the atoms look() asks for, interned once, and the
// notifier and timer that drive read() and look(). Destroying it closes the display.
struct OtherDialogs::Connection
{
    Display* display = nullptr;
    Atom clients = 0;
    Atom type = 0;
    Atom dialog = 0;
    Atom state = 0;
    Atom hidden = 0;
    Atom pid = 0;
    Atom extents = 0;
    QSocketNotifier* notifier = nullptr;
    QTimer settle; // one look for a burst of events

    ~Connection() { X11Display::close(display); }
};

OtherDialogs::OtherDialogs(QObject* parent)
    : QObject(parent)
{
    // Without an X server there is nothing to watch; the object stays with no connection.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto connection = std::make_unique<Connection>();
    connection->display = X11Display::open(nullptr);
    if (!connection->display)
        return;
    Display* display = connection->display;
    connection->clients = XInternAtom(display, "_NET_CLIENT_LIST", False);
    connection->type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    connection->dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    connection->state = XInternAtom(display, "_NET_WM_STATE", False);
    connection->hidden = XInternAtom(display, "_NET_WM_STATE_HIDDEN", False);
    connection->pid = XInternAtom(display, "_NET_WM_PID", False);
    connection->extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    // The window manager's frames are the root's children: their mapping,
    // moves and sizes, and its list of clients, say when to look again.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask | PropertyChangeMask);
    // The flush makes the selection reach the server before events are awaited on the socket.
    XFlush(display);
    connection->settle.setSingleShot(true);
    // With interval 0 the timer fires after the event loop is through with pending work, so events
    // read together give one look(); restarting it while pending only delays it.
    connection->settle.setInterval(0);
    connect(&connection->settle, &QTimer::timeout, this, &OtherDialogs::look);
    connection->notifier = new QSocketNotifier(ConnectionNumber(display), QSocketNotifier::Read, this);
    connect(connection->notifier, &QSocketNotifier::activated, this, &OtherDialogs::read);
    m_connection = std::move(connection);
    look();
}

OtherDialogs::~OtherDialogs() = default;

void OtherDialogs::read()
{
    Display* display = m_connection->display;
    bool relevant = false;
    // Reading stops once the connection is lost, and otherwise drains every event Xlib holds, not
    // just those that woke the notifier.
    while (!X11Display::connectionLost() && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        // Among property changes only the client list counts; any other event, such as a frame
        // mapped, moved or resized, calls for a look.
        relevant = relevant || event.type != PropertyNotify || event.xproperty.atom == m_connection->clients;
    }
    if (relevant && !X11Display::connectionLost())
        m_connection->settle.start();
}

void OtherDialogs::look()
{
    Display* display = m_connection->display;
    const Window root = DefaultRootWindow(display);
    // X reports device pixels; dividing by the primary screen's ratio gives logical ones, e.g. 200
    // at ratio 2 becomes 100.
    const qreal ratio = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
    QList<QRect> frames;
    for (const unsigned long client : items(display, root, m_connection->clients, XA_WINDOW, 4096)) {
        const auto window = Window(client);
        const QList<unsigned long> pid = items(display, window, m_connection->pid, XA_CARDINAL, 1);
        // A window without _NET_WM_PID cannot be matched to this process and is kept.
        if (!pid.isEmpty() && pid.constFirst() == unsigned(getpid()))
            continue; // ours: the pill knows them itself
        Window owner = 0;
        // A transient-for hint counts as a dialog even without the dialog type.
        const bool dialog = items(display, window, m_connection->type, XA_ATOM, 32).contains(m_connection->dialog)
            || XGetTransientForHint(display, window, &owner);
        if (!dialog || items(display, window, m_connection->state, XA_ATOM, 64).contains(m_connection->hidden))
            continue;
        XWindowAttributes attributes;
        Window child = 0;
        int x = 0;
        int y = 0;
        // A window that vanished since the list was read fails here and is skipped.
        if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable
            || !XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child))
            continue;
        QRect frame(x, y, attributes.width, attributes.height);
        const QList<unsigned long> sides = items(display, window, m_connection->extents, XA_CARDINAL, 4);
        // _NET_FRAME_EXTENTS is left, right, top, bottom; e.g. extents 2, 2, 30, 2 turn 100x80 at
        // (50, 60) into 104x112 at (48, 30).
        if (sides.size() == 4)
            frame.adjust(-int(sides[0]), -int(sides[2]), int(sides[1]), int(sides[3]));
        // toAlignedRect rounds outward, so the scaled frame still covers the whole dialog.
        frames << QRect(QRectF(frame.x() / ratio, frame.y() / ratio, frame.width() / ratio, frame.height() / ratio)
                            .toAlignedRect());
    }
    X11Display::takeLastError(display);
    // Order counts in this comparison, so the same frames in another order also emit changed().
    if (frames == m_frames)
        return;
    m_frames = frames;
    Q_EMIT changed();
}
