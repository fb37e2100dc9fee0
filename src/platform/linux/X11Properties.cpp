/*
 * Reads a window property of a required type as a list of 32-bit items, copied out of Xlib's
 * buffer, which is then freed. A missing property, or one of another type or format, gives an
 * empty list. most bounds the request in 32-bit units.
 */
#include "platform/linux/X11Properties.h"

// Last: Xlib's macros would break the Qt headers.
#include <X11/Xlib.h>

namespace X11Properties {

QList<unsigned long> items(_XDisplay* display, unsigned long window, unsigned long name, unsigned long type,
                           long most)
{
    QList<unsigned long> found;
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, name, 0, most, False, type, &actualType, &format, &count, &after, &data)
            == Success
        && data) {
        // Xlib returns format-32 data as an array of C longs, one per item, so it is read as
        // unsigned long even on 64-bit systems.
        if (actualType == type && format == 32) {
            const auto* held = reinterpret_cast<const unsigned long*>(data);
            found = QList<unsigned long>(held, held + count);
        }
        XFree(data);
    }
    return found;
}

} // namespace X11Properties
