#include "platform/linux/X11InputWatch.h"

#include "platform/Clock.h"
#include "platform/linux/X11Display.h"
#include "platform/linux/X11Keycodes.h"

#include <algorithm>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace {

// A grab asked for this far after the server's time is refused for its
// time, after the server has looked whether another client holds the
// keyboard: the look takes no grab, so the focused window sees nothing.
// Far more than the estimate of the server's time can be off, far less
// than the half month after which the server reads a time as past.
constexpr unsigned long probeAheadMs = 3600000;

} // namespace

bool X11InputWatch::start(Display* display)
{
    m_display = display;
    m_clicked = false;
    m_mapChanged = false;
    int opcode = 0;
    int event = 0;
    int error = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    if (XkbQueryExtension(display, &opcode, &event, &error, &major, &minor)) {
        m_xkbEvents = event;
        const unsigned int maps = XkbMapNotifyMask | XkbNewKeyboardNotifyMask;
        XkbSelectEvents(display, XkbUseCoreKbd, maps, maps);
    }
    m_clock = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, m_clock, PropertyChangeMask);
    sampleServerTime();
    if (!XQueryExtension(display, "XInputExtension", &m_xinput, &event, &error) || !X11Display::hasXInput2(display)) {
        m_xinput = -1;
        return false;
    }
    return true;
}

void X11InputWatch::watchButtons(bool watch)
{
    if (m_xinput < 0)
        return;
    // Only while a text is typed: the rest of the day's clicks and keys
    // would pile up unread on the connection.
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (watch) {
        XISetMask(bits, XI_RawButtonPress);
        XISetMask(bits, XI_RawKeyPress);
    }
    XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
    XISelectEvents(m_display, DefaultRootWindow(m_display), &mask, 1);
}

void X11InputWatch::read()
{
    if (!m_display)
        return;
    // Once a recording has ended, every Escape pressed before is on the
    // connection after a round trip, and still judged as the recording's.
    const quint64 ends = m_escapeEnds.load();
    if (ends != m_endsJudged)
        XSync(m_display, False);
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        handle(event);
    }
    m_endsJudged = ends;
}

void X11InputWatch::handle(XEvent& event)
{
    if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        m_mapChanged = m_mapChanged || event.xmapping.request != MappingPointer;
        return;
    }
    if (m_xkbEvents >= 0 && event.type == m_xkbEvents) {
        const XkbEvent& xkb = reinterpret_cast<XkbEvent&>(event);
        const int kind = xkb.any.xkb_type;
        m_mapChanged = m_mapChanged || kind == XkbMapNotify || kind == XkbNewKeyboardNotify;
        return;
    }
    XGenericEventCookie* cookie = &event.xcookie;
    if (cookie->type != GenericEvent || cookie->extension != m_xinput || !XGetEventData(m_display, cookie))
        return;
    if (cookie->evtype == XI_RawButtonPress) {
        // Buttons 4 to 7 are the wheel's: scrolling moves no text cursor.
        const int button = static_cast<const XIRawEvent*>(cookie->data)->detail;
        if (!m_clicked && (button < 4 || button > 7))
            m_clicked = !pointerOnOwnWindow();
    } else if (cookie->evtype == XI_RawKeyPress) {
        const int code = static_cast<const XIRawEvent*>(cookie->data)->detail;
        if (code != X11Keycodes::Escape || !escapeOwn())
            m_rawKeys.push_back(code);
    }
    XFreeEventData(m_display, cookie);
}

void X11InputWatch::markStart()
{
    watchButtons(true);
    XSync(m_display, False);
    read();
    m_clicked = false;
    forgetUserKeys();
    m_endsJudged = m_escapeEnds.load();
    sampleServerTime();
}

void X11InputWatch::markEnd()
{
    watchButtons(false);
    XFlush(m_display);
}

X11InputWatch::UserKeys X11InputWatch::userKeys(const std::function<bool(int)>& isModifier,
                                                 const std::function<bool(int)>& isMenuModifier)
{
    for (int code : m_rawKeys) {
        if (!isModifier(code))
            ++m_rawPresses;
        else if (isMenuModifier(code))
            m_menuModifier = true;
    }
    m_rawKeys.clear();
    return {m_rawPresses > m_ownPresses, m_menuModifier};
}

void X11InputWatch::forgetUserKeys()
{
    m_rawKeys.clear();
    m_rawPresses = 0;
    m_ownPresses = 0;
    m_menuModifier = false;
}

bool X11InputWatch::takeMapChanged()
{
    const bool changed = m_mapChanged;
    m_mapChanged = false;
    return changed;
}

bool X11InputWatch::keyboardTaken(unsigned long focus)
{
    if (focus <= PointerRoot)
        return false;
    const qint64 sinceMs = Clock::system().monotonicMs() - m_serverTimeAtMs;
    const Time ahead = Time((m_serverTime + (unsigned long)(sinceMs) + probeAheadMs) & 0xffffffffUL);
    const int status = XGrabKeyboard(m_display, focus, False, GrabModeAsync, GrabModeAsync, ahead);
    if (status == GrabSuccess) {
        // The estimate of the server's time was wrong: let go at once and
        // learn it again.
        XUngrabKeyboard(m_display, CurrentTime);
        sampleServerTime();
    }
    return status == AlreadyGrabbed || status == GrabFrozen;
}

void X11InputWatch::setOwnWindows(const std::vector<quint64>& windows)
{
    const std::lock_guard lock(m_ownMutex);
    m_ownWindows = windows;
}

void X11InputWatch::setEscapeOwn(bool own)
{
    if (own)
        m_escapeOwn = true;
    else if (m_escapeOwn.exchange(false))
        ++m_escapeEnds;
}

bool X11InputWatch::escapeOwn() const
{
    return m_escapeOwn || m_escapeEnds.load() != m_endsJudged;
}

bool X11InputWatch::pointerOnOwnWindow()
{
    std::vector<quint64> own;
    {
        const std::lock_guard lock(m_ownMutex);
        own = m_ownWindows;
    }
    if (own.empty())
        return false;
    // Down from the root to the window under the pointer, through a window
    // manager's frame if there is one.
    Window under = DefaultRootWindow(m_display);
    for (int depth = 0; depth < 16; ++depth) {
        Window root = 0;
        Window child = 0;
        int rootX = 0;
        int rootY = 0;
        int x = 0;
        int y = 0;
        unsigned int mask = 0;
        if (!XQueryPointer(m_display, under, &root, &child, &rootX, &rootY, &x, &y, &mask) || child == 0)
            return false;
        if (std::find(own.begin(), own.end(), quint64(child)) != own.end())
            return true;
        under = child;
    }
    return false;
}

void X11InputWatch::sampleServerTime()
{
    const unsigned char nothing = 0;
    XChangeProperty(m_display, m_clock, XA_WM_NAME, XA_STRING, 8, PropModeAppend, &nothing, 0);
    XEvent event;
    XWindowEvent(m_display, m_clock, PropertyChangeMask, &event);
    m_serverTime = event.xproperty.time;
    m_serverTimeAtMs = Clock::system().monotonicMs();
}
