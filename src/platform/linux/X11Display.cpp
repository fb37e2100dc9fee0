#include "platform/linux/X11Display.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <QByteArray>

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace {

// Each connection's last error apart: the threads of the process check
// their own requests at the same time, and one's error (or its clearing)
// must not answer another's check.
std::mutex& errorsGuard()
{
    static std::mutex guard;
    return guard;
}

std::unordered_map<Display*, int>& errors()
{
    static std::unordered_map<Display*, int> byDisplay;
    return byDisplay;
}

int recordError(Display* display, XErrorEvent* event)
{
    std::lock_guard<std::mutex> lock(errorsGuard());
    errors()[display] = event->error_code;
    return 0;
}

std::atomic<bool> lost{false};

// Between the openings and closings of connections and the server grabs.
std::mutex& grabGate()
{
    static std::mutex gate;
    return gate;
}

// Returning from both keeps Xlib from ending the process when a connection
// breaks (the default handler would exit on the spot).
int ignoreIOError(Display*)
{
    return 0;
}

void recordLoss(Display*, void*)
{
    lost = true;
}

void installErrorHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        XSetErrorHandler(recordError);
    });
}

} // namespace

namespace X11Display {

_XDisplay* open(QString* error)
{
    installErrorHandler();
    const QByteArray name = qgetenv("DISPLAY");
    if (name.isEmpty()) {
        if (error)
            *error = QStringLiteral("no X display (DISPLAY is not set)");
        return nullptr;
    }
    Display* display = nullptr;
    {
        std::lock_guard<std::mutex> gate(grabGate());
        display = XOpenDisplay(name.constData());
    }
    if (display)
        keepProcessOnLoss(display);
    if (!display && error)
        *error = QStringLiteral("cannot connect to the X display %1").arg(QString::fromLocal8Bit(name));
    return display;
}

void close(_XDisplay* display)
{
    if (!display)
        return;
    {
        std::lock_guard<std::mutex> lock(errorsGuard());
        errors().erase(display);
    }
    std::lock_guard<std::mutex> gate(grabGate());
    XCloseDisplay(display);
}

ServerGrab::ServerGrab(_XDisplay* display)
    : m_display(display)
{
    grabGate().lock();
    XGrabServer(m_display);
}

ServerGrab::~ServerGrab()
{
    XUngrabServer(m_display);
    XFlush(m_display);
    grabGate().unlock();
}

bool hasExtension(_XDisplay* display, const char* name)
{
    int opcode = 0;
    int event = 0;
    int error = 0;
    return display && XQueryExtension(display, name, &opcode, &event, &error);
}

bool hasXInput2(_XDisplay* display)
{
    // Announcing 2.2 (the server answers with what it has) makes the server
    // send raw events even while another client grabs the keyboard, as a
    // desktop does while the Super key is down; 2.0 clients miss them.
    int major = 2;
    int minor = 2;
    return hasExtension(display, "XInputExtension") && XIQueryVersion(display, &major, &minor) == Success
        && (major > 2 || (major == 2 && minor >= 2));
}

void keepProcessOnLoss(_XDisplay* display)
{
    // Qt puts in its own handler, which calls the default; this one goes
    // in front of it every time, since the handler is the process's.
    XSetIOErrorHandler(ignoreIOError);
    XSetIOErrorExitHandler(display, recordLoss, nullptr);
}

bool connectionLost()
{
    return lost;
}

int takeLastError(_XDisplay* display)
{
    std::lock_guard<std::mutex> lock(errorsGuard());
    const auto found = errors().find(display);
    if (found == errors().end())
        return 0;
    const int code = found->second;
    errors().erase(found);
    return code;
}

} // namespace X11Display
