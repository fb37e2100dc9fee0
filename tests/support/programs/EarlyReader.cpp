// A text window that reads the clipboard as a target waking late does: on
// Ctrl+V it first reads the text stamped with the clipboard's own time,
// before the key (a read of its own accord, queued while it slept), then,
// delayMs later, the text the key pastes, stamped with the key's time.
//   kesto-test-early-reader <delayMs>
// Prints "ready" once it has the focus, then "pasted <text>" per paste.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

Display* display = nullptr;
Window window = 0;
Atom clipboard = 0;
Atom property = 0;

// The selection's value in target as of time; empty when refused.
std::string read(Atom target, Time time)
{
    XConvertSelection(display, clipboard, target, property, window, time);
    XEvent event;
    do
        XNextEvent(display, &event);
    while (event.type != SelectionNotify);
    if (event.xselection.property == None)
        return {};
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string value;
    if (XGetWindowProperty(display, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count,
                           &after, &data)
            == Success
        && data)
        value.assign(reinterpret_cast<const char*>(data), format == 32 ? count * sizeof(long) : count);
    if (data)
        XFree(data);
    return value;
}

} // namespace

int main(int argc, char** argv)
{
    const int delayMs = argc > 1 ? std::atoi(argv[1]) : 1500;
    display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 300, 100, 0, 0, 0xffffff);
    XClassHint hint{const_cast<char*>("kesto-early-reader"), const_cast<char*>("Kesto-early-reader")};
    XSetClassHint(display, window, &hint);
    XSelectInput(display, window, KeyPressMask | StructureNotifyMask);
    XMapWindow(display, window);
    XEvent event;
    do
        XNextEvent(display, &event);
    while (event.type != MapNotify);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    clipboard = XInternAtom(display, "CLIPBOARD", False);
    property = XInternAtom(display, "KESTO_EARLY_READ", False);
    const Atom timestamp = XInternAtom(display, "TIMESTAMP", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        XNextEvent(display, &event);
        if (event.type != KeyPress || !(event.xkey.state & ControlMask)
            || XLookupKeysym(&event.xkey, 0) != XK_v)
            continue;
        const std::string owned = read(timestamp, CurrentTime);
        if (owned.size() >= sizeof(long))
            read(utf8, Time(*reinterpret_cast<const long*>(owned.data())));
        usleep(useconds_t(delayMs) * 1000);
        std::printf("pasted %s\n", read(utf8, event.xkey.time).c_str());
        std::fflush(stdout);
    }
}
