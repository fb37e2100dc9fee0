#include "platform/KeyGrabs.h"

#include "platform/linux/X11Display.h"
#include "platform/linux/X11Keycodes.h"

#include <X11/Xlib.h>

#include <QList>

namespace {

QList<int> keycodesOf(KeySource::Modifier flag)
{
    switch (flag) {
    case KeySource::Shift: return {X11Keycodes::ShiftLeft, X11Keycodes::ShiftRight};
    case KeySource::Control: return {X11Keycodes::ControlLeft, X11Keycodes::ControlRight};
    case KeySource::Option: return {X11Keycodes::AltLeft};
    case KeySource::Command: return {X11Keycodes::RightAlt};
    case KeySource::Function: return {X11Keycodes::SuperLeft, X11Keycodes::SuperRight};
    }
    return {};
}

// The modifier bit the server gives a key (Super is Mod4 on most maps, Right
// Alt Mod1 or Mod5); 0 when the key is no modifier there.
unsigned int maskOf(XModifierKeymap* map, int keycode)
{
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            if (map->modifiermap[modifier * map->max_keypermod + i] == keycode)
                return 1u << modifier;
        }
    }
    return 0;
}

} // namespace

namespace KeyGrabs {

std::optional<bool> takenByAnother(KeySource::Modifiers chord, QString* error)
{
    Display* display = X11Display::open(error);
    if (!display)
        return std::nullopt;
    XModifierKeymap* map = XGetModifierMapping(display);
    const Window root = DefaultRootWindow(display);
    const QList<KeySource::Modifier> flags{KeySource::Shift, KeySource::Control, KeySource::Option,
                                           KeySource::Command, KeySource::Function};
    X11Display::takeLastError();
    bool taken = false;
    for (KeySource::Modifier flag : flags) {
        if (!chord.testFlag(flag))
            continue;
        // The other keys of the chord are the modifiers of this one's grab.
        unsigned int others = 0;
        for (KeySource::Modifier other : flags) {
            if (other != flag && chord.testFlag(other))
                others |= maskOf(map, keycodesOf(other).constFirst());
        }
        for (int keycode : keycodesOf(flag)) {
            // Grabs are per state of Caps Lock and Num Lock (Mod2): a
            // program takes the chord in each.
            for (unsigned int locks : {0u, unsigned(LockMask), unsigned(Mod2Mask), unsigned(LockMask | Mod2Mask)}) {
                XGrabKey(display, keycode, others | locks, root, False, GrabModeAsync, GrabModeAsync);
                XSync(display, False);
                if (X11Display::takeLastError() == BadAccess) {
                    taken = true;
                    continue;
                }
                XUngrabKey(display, keycode, others | locks, root);
            }
        }
    }
    XSync(display, False);
    XFreeModifiermap(map);
    X11Display::close(display);
    return taken;
}

} // namespace KeyGrabs
