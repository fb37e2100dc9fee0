/*
 * Finds the window a client answers _NET_WM_PING on, sends it a ping carrying a caller's token,
 * and recognises the reply. target climbs from a given window towards the root until it finds a
 * window whose WM_PROTOCOLS lists the ping atom. send addresses that window. isAnswer matches a
 * later event against the same token.
 */
#include "platform/linux/X11Ping.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace {

// The atom is looked up on each call. With only_if_exists False, XInternAtom creates the atom when
// the server lacks it.
Atom pingAtom(Display* display)
{
    return XInternAtom(display, "_NET_WM_PING", False);
}

// Xlib allocates the protocol list and it is freed here. A window with no WM_PROTOCOLS property
// gives false.
bool supportsPing(Display* display, Window window, Atom ping)
{
    Atom* protocols = nullptr;
    int count = 0;
    if (!XGetWMProtocols(display, window, &protocols, &count))
        return false;
    const bool found = std::find(protocols, protocols + count, ping) != protocols + count;
    XFree(protocols);
    return found;
}

} // namespace

namespace X11Ping {

// At most 8 levels are climbed, so deep toolkit nesting past that gives 0. The loop condition
// skips None (0) and PointerRoot (1), which name no window.
unsigned long target(Display* display, unsigned long window)
{
    const Atom ping = pingAtom(display);
    for (int depth = 0; depth < 8 && window > PointerRoot; ++depth) {
        if (supportsPing(display, window, ping))
            return window;
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        // The child of the root was just asked and does not answer, so the root itself is never
        // tried.
        if (parent == root)
            return 0;
        window = parent;
    }
    return 0;
}

// The token goes in the slot the ping uses for its timestamp. With no event mask, XSendEvent
// delivers to the client that created the window.
void send(Display* display, unsigned long window, unsigned long token)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(pingAtom(display));
    event.xclient.data.l[1] = long(token);
    event.xclient.data.l[2] = long(window);
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// Checking the token as well as the atom sets aside a late reply to an earlier ping.
bool isAnswer(Display* display, const XEvent& event, unsigned long token)
{
    return event.type == ClientMessage && event.xclient.data.l[0] == long(pingAtom(display))
        && (unsigned long)(event.xclient.data.l[1]) == token;
}

} // namespace X11Ping
