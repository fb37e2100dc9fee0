#include "platform/KeyGrabs.h"

#include "platform/linux/X11Display.h"
#include "platform/linux/X11Keycodes.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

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

// Grabs are per state of Caps Lock and Num Lock (Mod2): a program takes the
// chord in each.
const unsigned int lockStates[] = {0u, unsigned(LockMask), unsigned(Mod2Mask), unsigned(LockMask | Mod2Mask)};

// Whether another client holds a core passive grab of keycode with these modifiers.
bool coreGrabTaken(Display* display, Window root, int keycode, unsigned int modifiers)
{
    bool taken = false;
    for (unsigned int locks : lockStates) {
        XGrabKey(display, keycode, modifiers | locks, root, False, GrabModeAsync, GrabModeAsync);
        XSync(display, False);
        if (X11Display::takeLastError(display) == BadAccess) {
            taken = true;
            continue;
        }
        XUngrabKey(display, keycode, modifiers | locks, root);
    }
    return taken;
}

// The devices an XInput2 grab can be made on: both pseudo-devices and every
// keyboard. A desktop shell grabs on the master keyboard; core grabs do not
// meet those, so each is asked on its own.
QList<int> keyboardsOf(Display* display)
{
    QList<int> devices{XIAllDevices, XIAllMasterDevices};
    int count = 0;
    XIDeviceInfo* info = XIQueryDevice(display, XIAllDevices, &count);
    for (int i = 0; i < count; ++i) {
        if (info[i].use == XIMasterKeyboard || info[i].use == XISlaveKeyboard)
            devices << info[i].deviceid;
    }
    if (info)
        XIFreeDeviceInfo(info);
    return devices;
}

// Whether another client holds an XInput2 passive grab of keycode with these
// modifiers on one of the devices.
bool inputGrabTaken(Display* display, Window root, const QList<int>& devices, int keycode, unsigned int modifiers)
{
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_KeyPress);
    XISetMask(bits, XI_KeyRelease);
    XIEventMask mask{0, int(sizeof bits), bits};
    bool taken = false;
    for (int device : devices) {
        mask.deviceid = device;
        XIGrabModifiers asked[4];
        for (int i = 0; i < 4; ++i)
            asked[i] = {int(modifiers | lockStates[i]), 0};
        const int failed = XIGrabKeycode(display, device, keycode, root, XIGrabModeAsync, XIGrabModeAsync, False,
                                         &mask, 4, asked);
        XSync(display, False);
        X11Display::takeLastError(display);
        taken = taken || failed > 0;
        // Only what was granted is ours to let go; the failed ones come back
        // first in the list, the rest keep their place.
        XIGrabModifiers granted[4];
        int grantedCount = 0;
        for (unsigned int locks : lockStates) {
            bool refused = false;
            for (int i = 0; i < failed; ++i)
                refused = refused || unsigned(asked[i].modifiers) == (modifiers | locks);
            if (!refused)
                granted[grantedCount++] = {int(modifiers | locks), 0};
        }
        if (grantedCount > 0)
            XIUngrabKeycode(display, device, keycode, root, grantedCount, granted);
    }
    XSync(display, False);
    X11Display::takeLastError(display);
    return taken;
}

} // namespace

namespace KeyGrabs {

std::optional<bool> takenByAnother(KeySource::Modifiers chord, QString* error)
{
    // Asked again and again: the connection stays open, since opening one
    // waits on the server for as long as any client holds it grabbed.
    static Display* display = nullptr;
    if (!display)
        display = X11Display::open(error);
    if (!display)
        return std::nullopt;
    XModifierKeymap* map = XGetModifierMapping(display);
    const Window root = DefaultRootWindow(display);
    const QList<KeySource::Modifier> flags{KeySource::Shift, KeySource::Control, KeySource::Option,
                                           KeySource::Command, KeySource::Function};
    const QList<int> devices = X11Display::hasXInput2(display) ? keyboardsOf(display) : QList<int>{};
    X11Display::takeLastError(display);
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
            taken = coreGrabTaken(display, root, keycode, others) || taken;
            taken = inputGrabTaken(display, root, devices, keycode, others) || taken;
        }
    }
    XSync(display, False);
    XFreeModifiermap(map);
    return taken;
}

} // namespace KeyGrabs
