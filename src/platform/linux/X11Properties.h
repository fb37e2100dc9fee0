#pragma once

#include <QList>

struct _XDisplay;

namespace X11Properties {

// The 32-bit items of a window's property of the given type; none when the
// property is not set or is of another type. Window and atoms as Xlib's ids.
QList<unsigned long> items(_XDisplay* display, unsigned long window, unsigned long name, unsigned long type,
                           long most);

} // namespace X11Properties
