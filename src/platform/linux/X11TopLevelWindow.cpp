/*
 * Finds the child of the root that contains a window by climbing XQueryTree parents, up to 64
 * levels. It keeps one window and its answer. A top that X11ApplicationWindow::holdsApplication
 * rejects gives 0, and that 0 is kept too. focused asks the server for the input focus and passes
 * it to of.
 */
#include "platform/linux/X11TopLevelWindow.h"

#include "platform/linux/X11ApplicationWindow.h"

#include <X11/Xlib.h>

quint64 X11TopLevelWindow::of(Display* display, unsigned long window)
{
    // None (0) and PointerRoot (1) name no window.
    if (window <= PointerRoot)
        return 0;
    // Only the last window asked about is remembered; asking about another replaces it.
    if (window == m_knownFocus)
        return m_knownTop;
    const Window root = DefaultRootWindow(display);
    Window top = window;
    for (int depth = 0; depth < 64; ++depth) {
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, top, &rootReturn, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        // A parent of 0 means the root itself was queried, so the climb stops there.
        if (parent == root || parent == 0)
            break;
        top = parent;
    }
    if (!X11ApplicationWindow::holdsApplication(display, top))
        top = 0;
    m_knownFocus = window;
    m_knownTop = top;
    return top;
}

quint64 X11TopLevelWindow::focused(Display* display)
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return of(display, focus);
}
