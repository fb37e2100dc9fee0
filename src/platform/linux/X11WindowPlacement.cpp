#include "platform/WindowPlacement.h"

#include "platform/linux/X11Display.h"
#include "platform/linux/X11Properties.h"

#include <QGuiApplication>
#include <QList>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

using X11Properties::items;

void WindowPlacement::onAllDesktops(QWindow* window)
{
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    Display* display = X11Display::open(nullptr);
    if (!display)
        return;
    // Desktop 0xFFFFFFFF is every desktop; window managers read the property
    // when the window is mapped.
    const Atom desktop = XInternAtom(display, "_NET_WM_DESKTOP", False);
    const unsigned long all = 0xFFFFFFFFUL;
    XChangeProperty(display, Window(window->winId()), desktop, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&all), 1);
    XSync(display, False);
    X11Display::close(display);
}

void WindowPlacement::outOfTaskbar(QWindow* window)
{
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    Display* display = X11Display::open(nullptr);
    if (!display)
        return;
    // Set on the unmapped window: Qt adds its own states (above) to what it
    // finds there when it maps it, and the window manager reads them then.
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    QList<Atom> atoms = items(display, Window(window->winId()), state, XA_ATOM, 1024);
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const Atom wanted = XInternAtom(display, name, False);
        if (!atoms.contains(wanted))
            atoms.append(wanted);
    }
    XChangeProperty(display, Window(window->winId()), state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.constData()), int(atoms.size()));
    XSync(display, False);
    X11Display::close(display);
}

QMargins WindowPlacement::frameExtents(const QWindow* window)
{
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    Display* display = X11Display::open(nullptr);
    if (!display)
        return {};
    // Left, right, top, bottom, set by the window manager when it frames the
    // window (Qt's own reading can stay at nothing after a reframing).
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    const QList<unsigned long> sides = items(display, Window(window->winId()), extents, XA_CARDINAL, 4);
    const QMargins margins = sides.size() == 4 ? QMargins(int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3]))
                                               : QMargins();
    X11Display::close(display);
    return margins;
}
