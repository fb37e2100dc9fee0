/*
 * Maps the injector's own keys to keysyms and finds a keycode that types one without Shift. It
 * tries the group in force first, then the first group that has the keysym, and reports the group
 * to lock for that. When no group types it plainly, it falls back to Xlib's core lookup with no
 * group lock.
 */
#include "platform/linux/X11OwnKeys.h"

#include "platform/linux/X11KeyboardLayout.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace X11OwnKeys {

unsigned long keysymOf(KeyInjector::Key key)
{
    switch (key) {
    case KeyInjector::Key::V:
        return XK_v;
    case KeyInjector::Key::Insert:
        return XK_Insert;
    case KeyInjector::Key::Y:
        return XK_y;
    case KeyInjector::Key::N:
        return XK_n;
    case KeyInjector::Key::Return:
        break;
    }
    return XK_Return;
}

int keycodeFor(Display* display, X11KeyboardLayout& layout, unsigned long keysym, int group, int lockedGroup,
               int& lockGroup)
{
    auto key = layout.keyFor(keysym, {0, group});
    for (int other = 0; (!key || key->shift) && other < layout.groupCount(); ++other) {
        key = layout.keyFor(keysym, {0, other});
        if (key && !key->shift && other != group) {
            const int groups = layout.groupCount();
            // The same step is taken from the locked group and wrapped; e.g. with 2 groups, locked
            // 0, in force 1 and found in 0: (-1 % 2 + 2) % 2 = 1.
            lockGroup = ((lockedGroup + other - group) % groups + groups) % groups;
        }
    }
    if (!key || key->shift) {
        lockGroup = -1;
        return XKeysymToKeycode(display, keysym);
    }
    return key->keycode;
}

} // namespace X11OwnKeys
