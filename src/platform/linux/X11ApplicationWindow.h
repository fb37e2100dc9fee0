#pragma once

struct _XDisplay;

namespace X11ApplicationWindow {

// Whether top, a child of the root window, holds one of the user's
// applications, rather than the root itself, the window manager's own window
// (where it puts the focus when no application has it) or the desktop: keys
// sent to those act on the desktop, not into a text.
bool holdsApplication(_XDisplay* display, unsigned long top);

} // namespace X11ApplicationWindow
