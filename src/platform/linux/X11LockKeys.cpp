#include "platform/linux/X11LockKeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <utility>

bool X11LockKeys::read(Display* display, bool letGo, X11KeyboardLayout::State& state, unsigned int& locked)
{
    XkbStateRec now;
    if (XkbGetState(display, XkbUseCoreKbd, &now) != Success)
        return false;
    const unsigned int lockKeys = letGo ? now.locked_mods & (LockMask | ShiftMask) : 0;
    if (lockKeys != 0) {
        // A lock on again after typing let go of it was tapped by the user
        // meanwhile: they turned it off, and it stays off after typing.
        m_userLocks ^= lockKeys;
        XkbLockModifiers(display, XkbUseCoreKbd, lockKeys, 0);
    }
    locked = now.locked_mods & ~lockKeys;
    state = {unsigned(now.base_mods | now.latched_mods | locked), now.group};
    m_lockedGroup = now.locked_group;
    return true;
}

void X11LockKeys::relock(Display* display)
{
    const unsigned int locks = std::exchange(m_userLocks, 0);
    if (locks == 0)
        return;
    // Key events carry the state they were made in, so the locks may come
    // back at once, behind them.
    XkbLockModifiers(display, XkbUseCoreKbd, locks, locks);
    XFlush(display);
}
