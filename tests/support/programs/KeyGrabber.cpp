// Another program that takes a chord for itself, as a desktop's shortcut
// daemon does: grabs key <keycode> with modifier mask <mask> on the root
// window in every state of Caps Lock and Num Lock, prints "grabbed", and lets
// go (by ending) when stdin closes. Mask 0x8000 is any modifier.
#include <X11/Xlib.h>

#include <cstdio>
#include <initializer_list>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const int keycode = std::atoi(argv[1]);
    const unsigned int mask = unsigned(std::strtoul(argv[2], nullptr, 0));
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
