// Another program that takes a chord for itself, as a desktop's shortcut
// daemon does: grabs key <keycode> with modifier mask <mask> on the root
// window in every state of Caps Lock and Num Lock, prints "grabbed", and lets
// go (by ending) when stdin closes. Mask 0x8000 is any modifier. With a
// third argument "xi2" the grab is an XInput2 one on the master keyboard, as
// desktop shells make.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <cstdio>
#include <initializer_list>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4)
        return 2;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const int keycode = std::atoi(argv[1]);
    const unsigned int mask = unsigned(std::strtoul(argv[2], nullptr, 0));
    if (argc == 4) {
        int major = 2;
        int minor = 2;
        if (XIQueryVersion(display, &major, &minor) != Success)
            return 1;
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_KeyPress);
        XISetMask(bits, XI_KeyRelease);
        XIEventMask events{XIAllMasterDevices, int(sizeof bits), bits};
        XIGrabModifiers modifiers[4];
        int count = 0;
        for (unsigned int locks : {0u, unsigned(LockMask), unsigned(Mod2Mask), unsigned(LockMask | Mod2Mask)}) {
            if (locks == 0 || mask != AnyModifier)
                modifiers[count++] = {int(mask == AnyModifier ? XIAnyModifier : (mask | locks)), 0};
        }
        // The master keyboard's id: the virtual core keyboard's.
        events.deviceid = 3;
        if (XIGrabKeycode(display, 3, keycode, DefaultRootWindow(display), XIGrabModeAsync, XIGrabModeAsync, False,
                          &events, count, modifiers) != 0)
            return 1;
        XSync(display, False);
        std::puts("grabbed");
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        XCloseDisplay(display);
        return 0;
    }
    // AnyModifier covers the lock states itself and takes no other bits.
    for (unsigned int locks : {0u, unsigned(LockMask), unsigned(Mod2Mask), unsigned(LockMask | Mod2Mask)}) {
        if (locks == 0 || mask != AnyModifier)
            XGrabKey(display, keycode, mask | locks, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync);
    }
    XSync(display, False);
    std::puts("grabbed");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    XCloseDisplay(display);
    return 0;
}
