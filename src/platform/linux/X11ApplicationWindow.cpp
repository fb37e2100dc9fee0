#include "platform/linux/X11ApplicationWindow.h"

#include "platform/linux/X11Display.h"
#include "platform/linux/X11Properties.h"

#include <vector>

// Last: Xlib's macros would break the Qt headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace X11ApplicationWindow {

namespace {

// The application's own window inside a window manager's frame: the first
// one, breadth first, that the manager marked as managed; none without a
// window manager.
Window clientIn(Display* display, Window top, Atom wmState)
{
    std::vector<Window> level{top};
    for (int depth = 0; depth < 4 && !level.empty(); ++depth) {
        std::vector<Window> next;
        for (Window window : level) {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, window, wmState, 0, 0, False, AnyPropertyType, &type, &format, &count,
                                   &after, &data)
                == Success) {
                if (data)
                    XFree(data);
                if (type != 0)
                    return window;
            }
            Window root = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned childCount = 0;
            if (XQueryTree(display, window, &root, &parent, &children, &childCount) && children) {
                next.insert(next.end(), children, children + childCount);
                XFree(children);
            }
        }
        level = std::move(next);
    }
    return 0;
}

} // namespace

bool holdsApplication(Display* display, unsigned long top)
{
    const Window root = DefaultRootWindow(display);
    if (top == 0 || top == root)
        return false;
    // Gone meanwhile: no application to type into either.
    X11Display::takeLastError(display);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, top, &attributes) || X11Display::takeLastError(display) != 0)
        return false;
    // Window managers keep the focus on an unmanaged window of their own when
    // no application has it; applications' own such windows (menus) take no
    // focus.
    if (attributes.override_redirect)
        return false;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    if (X11Properties::items(display, root, check, XA_WINDOW, 1).contains(top))
        return false;
    const Window client = clientIn(display, top, XInternAtom(display, "WM_STATE", False));
    const Atom desktop = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    const QList<unsigned long> types = X11Properties::items(
        display, client ? client : top, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 16);
    return !types.contains(desktop);
}

} // namespace X11ApplicationWindow
