// Another program that reads the clipboard once, as a clipboard manager
// does on seeing it change: the text as UTF8_STRING, asked for with no time
// (CurrentTime), printed to standard output.
//   kesto-test-clipboard-reader
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom property = XInternAtom(display, "KESTO_READ", False);
    XConvertSelection(display, clipboard, XInternAtom(display, "UTF8_STRING", False), property, window, CurrentTime);
    XEvent event;
    do
        XNextEvent(display, &event);
    while (event.type != SelectionNotify);
    int status = 1;
    if (event.xselection.property != None) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count,
                               &after, &data)
                == Success
            && data) {
            fwrite(data, 1, count, stdout);
            status = 0;
        }
        if (data)
            XFree(data);
    }
    XCloseDisplay(display);
    return status;
}
